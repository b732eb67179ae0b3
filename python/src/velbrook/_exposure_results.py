"""The results of the exposure statistics: the percentile's and the exceedance fraction's
limits with their estimates, and EN 689's test. Like a LandResult each holds plain data only,
so it pickles, ``confidence_interval(confidence_level=...)`` included."""

from __future__ import annotations

import dataclasses
from typing import Any, Callable, Optional, Tuple

import numpy as np

from . import _checks, _compute
from ._exposure_format import (EXCEEDANCE_METHOD, PERCENTILE_METHOD, PRELIMINARY_METHOD,
                               STATISTICAL_METHOD, en689_report, fraction_name, limits_report,
                               percentile_name)
from ._groups import Form
from ._results import ConfidenceInterval, Groups


class _Limits:
    """What the results with limits share: the interval at their own level or at another,
    computed anew from the same summaries with the same alternative."""

    _interval: ConfidenceInterval
    _groups: Groups

    def _limits(self, level: float) -> Tuple[np.ndarray, np.ndarray]:
        raise NotImplementedError

    def confidence_interval(self, confidence_level: Optional[float] = None
                            ) -> ConfidenceInterval:
        """The confidence interval, as ``(low, high)``.

        Parameters
        ----------
        confidence_level : float, optional
            The level; by default the one the result was computed with.

        Returns
        -------
        ConfidenceInterval
            ``(0, U)`` for "less" (the upper limit), ``(L, inf)`` for "greater" (``(L, 1)``
            for a fraction).
        """
        if confidence_level is None:
            return self._interval
        level = _checks.confidence_level(confidence_level)
        censored = getattr(self, "_censored", None)
        if censored is not None:
            return ConfidenceInterval(*censored.limits(level, self.alternative))
        low, high = self._limits(level)
        return ConfidenceInterval(self._groups.form(low, "low"), self._groups.form(high, "high"))


@dataclasses.dataclass(frozen=True, eq=False)
class PercentileResult(_Limits):
    """The result of :func:`percentile_ci` and :func:`percentile_ci_summary`.

    For one group every field is a number; for several, an array of the groups' shape (a
    pandas Series or xarray DataArray when the groups came as one).

    Attributes
    ----------
    estimate : float or array
        The p-quantile of the fitted lognormal distribution, exp(meanlog + z_p sdlog).
    n : int or array
        The sample size.
    meanlog, sdlog : float or array
        The mean and standard deviation of the logarithms.
    p : float
        The level of the percentile (0.95 for the 95th).
    alternative, confidence_level
        The arguments the result was computed with ("two.sided" is stored as "two-sided").
    fit, nondetects, limits_method, mc_error
        Given ``censored``: as for :class:`LandResult`; None otherwise.

    ``print(result)`` gives a report laid out as the R package prints it, the limit named
    for its side, its level and the percentile. A result pickles.

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.percentile_ci(velbrook.concentrations)
    >>> print(res)  # doctest: +NORMALIZE_WHITESPACE
    <BLANKLINE>
         Exact confidence limits for a lognormal percentile
    <BLANKLINE>
    n = 15, meanlog = 2.076279, sdlog = 0.426224
    95 percent upper confidence limit for the 95th percentile: 23.80676
    estimate of the 95th percentile: 16.07644
    <BLANKLINE>
    """

    estimate: Any
    n: Any
    meanlog: Any
    sdlog: Any
    p: float
    alternative: str
    confidence_level: float
    _interval: ConfidenceInterval = dataclasses.field(repr=False)
    _groups: Groups = dataclasses.field(repr=False)
    # Samples given with ``censored``: the censored fit, the count of non-detects, the method
    # that gave the limits and their Monte Carlo standard errors (None otherwise).
    fit: Any = None
    nondetects: Any = None
    limits_method: Any = None
    mc_error: Any = None
    _censored: Any = dataclasses.field(default=None, repr=False)

    def _limits(self, level: float) -> Tuple[np.ndarray, np.ndarray]:
        g = self._groups
        return _compute.percentile_limits(g.n, g.ybar, g.s, self.p, percentile_name(self.p),
                                          level, self.alternative, g.names)

    def __str__(self) -> str:
        name = percentile_name(self.p)
        return limits_report(self, self._groups.names, PERCENTILE_METHOD, name,
                             f"the {name} of the fitted lognormal distribution, "
                             "exp(meanlog + z sdlog)")


@dataclasses.dataclass(frozen=True, eq=False)
class ExceedanceResult(_Limits):
    """The result of :func:`exceedance_ci` and :func:`exceedance_ci_summary`.

    For one group every field is a number; for several, an array of the groups' shape.

    Attributes
    ----------
    estimate : float or array
        The fraction of the fitted lognormal distribution above the limit,
        Phi((meanlog - log limit)/sdlog).
    n : int or array
        The sample size.
    meanlog, sdlog : float or array
        The mean and standard deviation of the logarithms.
    limit : float
        The exposure limit, on the scale of the data.
    alternative, confidence_level
        The arguments the result was computed with.
    fit, nondetects, limits_method, mc_error
        Given ``censored``: as for :class:`LandResult`; None otherwise.

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.exceedance_ci(velbrook.concentrations, limit=12)
    >>> round(res.estimate, 4), round(res.confidence_interval().high, 4)
    (0.1689, 0.3344)
    """

    estimate: Any
    n: Any
    meanlog: Any
    sdlog: Any
    limit: float
    alternative: str
    confidence_level: float
    _interval: ConfidenceInterval = dataclasses.field(repr=False)
    _groups: Groups = dataclasses.field(repr=False)
    # Samples given with ``censored``: the censored fit, the count of non-detects, the method
    # that gave the limits and their Monte Carlo standard errors (None otherwise).
    fit: Any = None
    nondetects: Any = None
    limits_method: Any = None
    mc_error: Any = None
    _censored: Any = dataclasses.field(default=None, repr=False)

    def _limits(self, level: float) -> Tuple[np.ndarray, np.ndarray]:
        g = self._groups
        return _compute.exceedance_limits(g.n, g.ybar, g.s, self.limit,
                                          fraction_name(self.limit), level, self.alternative,
                                          g.names)

    def __str__(self) -> str:
        name = fraction_name(self.limit)
        return limits_report(self, self._groups.names, EXCEEDANCE_METHOD, name,
                             f"the {name} of the fitted lognormal distribution, "
                             "Phi((meanlog - log limit)/sdlog)")


def _count(n: np.ndarray, form: Form) -> Any:
    """n as the user's form; a single count as an int while every whole number is exact."""
    out = form(n, "n")
    return int(out) if form.scalar and out < 2.0 ** 53 else out


def percentile_result(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, p: float,
                      confidence_level: float, alternative: str,
                      names: Callable[[int], Optional[str]], form: Form) -> PercentileResult:
    name = percentile_name(p)
    low, high = _compute.percentile_limits(n, ybar, s, p, name, confidence_level, alternative,
                                           names)
    estimate = _compute.percentile_estimate(n, ybar, s, p, name, names)
    return PercentileResult(
        estimate=form(estimate, "estimate"), n=_count(n, form), meanlog=form(ybar, "meanlog"),
        sdlog=form(s, "sdlog"), p=p, alternative=alternative, confidence_level=confidence_level,
        _interval=ConfidenceInterval(form(low, "low"), form(high, "high")),
        _groups=Groups(n, ybar, s, names, form))


def exceedance_result(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, limit: float,
                      confidence_level: float, alternative: str,
                      names: Callable[[int], Optional[str]], form: Form) -> ExceedanceResult:
    name = fraction_name(limit)
    low, high = _compute.exceedance_limits(n, ybar, s, limit, name, confidence_level,
                                           alternative, names)
    estimate = _compute.exceedance_estimate(n, ybar, s, limit, name, names)
    return ExceedanceResult(
        estimate=form(estimate, "estimate"), n=_count(n, form), meanlog=form(ybar, "meanlog"),
        sdlog=form(s, "sdlog"), limit=limit, alternative=alternative,
        confidence_level=confidence_level,
        _interval=ConfidenceInterval(form(low, "low"), form(high, "high")),
        _groups=Groups(n, ybar, s, names, form))


@dataclasses.dataclass(frozen=True, eq=False)
class EN689Result:
    """The result of :func:`en689_test`.

    For one sample every field is a number or a string; for several (slices along ``axis``),
    an array of the samples' shape.

    Attributes
    ----------
    decision : str or array of str
        "compliance", "non-compliance", "more measurements needed" (the preliminary test of 3
        to 5 results only) or "none" (a sample holding NaN, or a U_T out of reach).
    statistic : float or array
        U_R = (log OELV - meanlog)/sdlog; NaN for the preliminary test.
    critical_value : float or array
        U_T, the tolerance factor for n results, coverage 0.95 and confidence 0.70; NaN for
        the preliminary test.
    n : int or array
        The number of results.
    meanlog, sdlog : float or array
        The mean and standard deviation of the logarithms of the results.
    largest : float or array
        The largest result.
    fraction : float or array
        The preliminary test's fraction of the OELV (0.1, 0.15 or 0.2); NaN for the
        statistical test.
    above : tuple of (int, float)
        For one sample, the positions in ``x`` and the values of the results above the OELV.
    oelv : float
        The occupational exposure limit value.
    method : str
        The test that decided: the statistical test of 6 or more results or the preliminary
        test of 3 to 5.

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.en689_test(velbrook.concentrations, oelv=30)
    >>> res.decision, round(res.statistic, 4), round(res.critical_value, 4)
    ('compliance', 3.1085, 1.9165)
    """

    decision: Any
    statistic: Any
    critical_value: Any
    n: Any
    meanlog: Any
    sdlog: Any
    largest: Any
    fraction: Any
    above: Tuple[Tuple[int, float], ...]
    oelv: float
    method: str
    cause: Any = dataclasses.field(repr=False)  # the codes of the decisions' statuses
    _names: Callable[[int], Optional[str]] = dataclasses.field(repr=False)

    def __str__(self) -> str:
        return en689_report(self, self._names)
