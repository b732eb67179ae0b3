"""The results of :func:`land_ci` and :func:`land_ci_summary`: the limits, the estimate and the
p-values of every group, packed with what recomputes the interval at another level.

A result holds plain data only (arrays, and the objects of ``_groups``), so it pickles and
comes back whole from another process, ``confidence_interval(confidence_level=...)``
included.
"""

from __future__ import annotations

import dataclasses
from typing import Any, Callable, NamedTuple, Optional

import numpy as np

from . import _checks, _compute, _format
from ._groups import Form


class ConfidenceInterval(NamedTuple):
    """A confidence interval ``(low, high)`` for the lognormal mean: floats for one group,
    arrays of the groups' shape for several."""

    low: Any
    high: Any


@dataclasses.dataclass(frozen=True)
class Groups:
    """What a result needs to recompute its interval at another level: the summaries of its
    groups, their names and the form of their values."""

    n: np.ndarray
    ybar: np.ndarray
    s: np.ndarray
    names: Callable[[int], Optional[str]]  # a GroupNames or a SliceNames
    form: Form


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
    fit, nondetects, limits_method, mc_error
        Given ``censored``: the censored maximum likelihood fit (``fit.meanlog``,
        ``fit.sdlog``), the number of non-detects, the method that gave the limits
        ("mle-bootstrap", "ros-land", or "exact" for a sample without non-detects) and the
        limits' Monte Carlo standard errors as ``(low, high)`` (0 but for the bootstrap);
        None otherwise. With non-detects, ``meanlog`` and ``sdlog`` are the fit's and the
        estimate is exp(meanlog + sdlog^2/2).

    ``print(result)`` (``str(result)``) gives a report laid out as the R package prints its
    results, with the limits named for what they are; ``repr(result)`` lists the fields. A
    result pickles, so a process pool or a dask cluster can return one.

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
    _groups: Groups = dataclasses.field(repr=False)
    # Samples given with ``censored``: the censored fit, the count of non-detects, the method
    # that gave the limits and their Monte Carlo standard errors (None otherwise).
    fit: Any = None
    nondetects: Any = None
    limits_method: Any = None
    mc_error: Any = None
    _censored: Any = dataclasses.field(default=None, repr=False)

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
        if self._censored is not None:
            return ConfidenceInterval(*self._censored.limits(level, self.alternative))
        g = self._groups
        low, high = _compute.limits(g.n, g.ybar, g.s, level, self.alternative, self.method,
                                    g.names)
        return ConfidenceInterval(g.form(low, "low"), g.form(high, "high"))

    def __str__(self) -> str:
        return _format.land_report(self, self._groups.names)


def land_result(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, mu: Optional[np.ndarray],
                confidence_level: float, alternative: str, method: str,
                names: Callable[[int], Optional[str]],
                form: Form) -> LandResult:
    """The result for arrays of groups of one shape (``mu`` None or of that shape too)."""
    low, high = _compute.limits(n, ybar, s, confidence_level, alternative, method, names)
    estimate = _compute.estimate(n, ybar, s, names)
    if mu is None:
        pvalue = np.full(n.shape, np.nan)
    else:
        pvalue = _compute.pvalues(n, ybar, s, mu, alternative, method, names)
    n_out = form(n, "n")
    if form.scalar and n_out < 2.0 ** 53:  # a count as an int while every whole number is exact
        n_out = int(n_out)
    return LandResult(
        estimate=form(estimate, "estimate"), n=n_out, meanlog=form(ybar, "meanlog"),
        sdlog=form(s, "sdlog"), pvalue=form(pvalue, "pvalue"),
        mu=None if mu is None else form(mu, "mu"), alternative=alternative,
        confidence_level=confidence_level, method=method,
        _interval=ConfidenceInterval(form(low, "low"), form(high, "high")),
        _groups=Groups(n, ybar, s, names, form))
