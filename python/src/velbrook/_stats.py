"""Land's exact limits and test for a lognormal mean, and Land's H, with SciPy's conventions:
the functions users call.

Each checks its arguments (``_checks``), reduces raw data to the summaries of each sample
(``_samples``), and hands the groups to the core's statistics layer (``_compute``), whose
values and causes come back packed as a result (``_results``). Checks and warnings name the
element (or, for :func:`land_ci`, the slice) of the user's array that they are about.
"""

from __future__ import annotations

from typing import Any, List, Optional

import numpy as np
from numpy.typing import ArrayLike

from . import _censored, _checks, _samples, _vectorised, native
from ._format import format_number
from ._groups import Form, GroupNames, form_of
from ._results import LandResult, land_result
from ._warnings import LEVEL_ROUNDS_TO_ONE, OK, warn_statuses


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
        For each cause of a value that is not the method's answer, in the core's words
        (``velbrook.native.status_causes``): a limit out of the method's reach or at a
        level beyond its resolution, a p-value below the smallest it resolves (0 is
        returned), a limit or estimate beyond the range of doubles (inf or 0); one warning
        per cause, naming the first group concerned. A NaN argument gives NaN results for
        its group, without a warning.

    Notes
    -----
    The raw data and their exact summaries give identical results. The estimate is the
    core's (``velbrook.native.lognormal_estimate``): Finney's series summed so that it
    overflows only when the estimate itself exceeds the largest double.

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
    confidence_level, alternative, method = _checks.options(confidence_level, alternative,
                                                             method)
    n_a, ybar, s, mu_a = _checks.summaries(n, meanlog, sdlog, mu)
    shape = n_a.shape
    return land_result(n_a, ybar, s, mu_a, confidence_level, alternative, method,
                       GroupNames(shape), form_of([n, meanlog, sdlog, mu], shape))


def land_ci(x: ArrayLike, confidence_level: float = 0.95, alternative: str = "two-sided",
            method: str = "equal-tailed", mu: Optional[ArrayLike] = None,
            nan_policy: str = "propagate", axis: Optional[int] = 0,
            censored: Optional[ArrayLike] = None, seed: Optional[int] = None,
            replicates: Optional[int] = None) -> LandResult:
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
    method : {"equal-tailed", "umpu", "mle-bootstrap", "ros-land"}, optional
        The two-sided interval of a complete sample: equal tails, or the uniformly most
        powerful unbiased one (two-sided only). With non-detects, the method of the
        limits: "mle-bootstrap" (the default for such samples, and what "equal-tailed"
        stands for there) or "ros-land"; see ``censored``.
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
    censored : array_like of bool, optional
        True where ``x`` holds a detection limit, not a measured value (a non-detect,
        "<0.5"); it broadcasts to the shape of ``x``, and its masked elements leave their
        values out. Limits may differ from value to value. Each sample needs at least 3
        detected values, not all equal. With non-detects no exact method is known: the
        limits are approximate (a RuntimeWarning says so, more strongly when over half
        the values are non-detects), by a parametric bootstrap of the censored maximum
        likelihood fit ("mle-bootstrap", chosen by the coverage simulation in the
        package's doc/non-detects.md) or by Land's method on the sample completed by
        robust regression on order statistics ("ros-land"). A sample without non-detects
        gets Land's exact limits, the same bits as without ``censored``. ``mu`` and
        "umpu" need complete samples.
    seed : int, optional
        The bootstrap's stream (0 to 2^64 - 1, default 1): the same seed gives the same
        limits, here and on the page.
    replicates : int, optional
        The bootstrap's replicates B (default 5000); the limits' Monte Carlo error shrinks
        as 1/sqrt(B) (``result.mc_error``).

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

    Non-detects, each x[i] with censored True a detection limit (the limits are
    approximate, as a RuntimeWarning says):

    >>> import warnings
    >>> with warnings.catch_warnings():
    ...     warnings.simplefilter("ignore")
    ...     res = velbrook.land_ci([1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10], alternative="less",
    ...                            censored=[1, 1, 0, 0, 1, 0, 0, 0, 0, 1], method="ros-land")
    >>> round(res.confidence_interval().high, 4), res.nondetects
    (6.3162, 4)
    """
    nan_policy = _checks.choice(nan_policy, "nan_policy", _checks.NAN_POLICIES)
    method = _checks.choice(method, "method", _checks.METHODS + _censored.METHODS)
    nondetect_method = method if method in _censored.METHODS else _censored.DEFAULT_METHOD
    interval = "equal-tailed" if method in _censored.METHODS else method
    confidence_level, alternative, interval = _checks.options(confidence_level, alternative,
                                                              interval)
    mu_a = _checks.means(mu)

    def today(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, names: Any,
              form: Form) -> LandResult:
        mu_b = mu_a
        if mu_b is not None:
            try:
                mu_b = np.broadcast_to(mu_b, n.shape)
            except ValueError:
                raise ValueError(f"'mu' {mu_b.shape} does not fit the samples' shape "
                                 f"{n.shape}") from None
        return land_result(n, ybar, s, mu_b, confidence_level, alternative, method, names,
                           form)

    opts = _censored.options(nondetect_method, replicates, seed)
    if censored is None:
        n, ybar, s, names = _samples.summaries(x, nan_policy, axis)
        return today(n, ybar, s, names, Form(n.shape == ()))
    complete_only = None
    if mu_a is not None:
        complete_only = ("'mu': Land's exact test needs complete samples; with non-detects "
                         "there is no p-value")
    elif interval == "umpu":
        complete_only = ("'method' 'umpu' needs complete samples: with non-detects use "
                         "'mle-bootstrap' or 'ros-land'")

    def make(**fields: Any) -> LandResult:
        shape = np.shape(fields["_groups"].n)
        return LandResult(pvalue=fields["_groups"].form(np.full(shape, np.nan), "pvalue"),
                          mu=None, method=method, **fields)

    return _censored.result(x, censored, nan_policy, axis, "mean", np.nan, "",
                            confidence_level, alternative, opts, today, make, complete_only)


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
        For each cause of a NaN, in the core's words: no root of Land's equation within
        the method's search, a level beyond the method's resolution, or ``1 - p`` rounding
        to 1; naming the first such value. A NaN element gives NaN without a warning. Lazy
        (dask) values are not computed to look for NaN.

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
    prepared = _vectorised.prepare((
        ("n", n, lambda v: (v >= 3) & np.isfinite(v), "be finite and at least 3"),
        ("s", s, lambda v: (v > 0) & np.isfinite(v), "be positive and finite"),
        ("p", p, lambda v: (v > 0) & (v < 1), "lie strictly between 0 and 1")))
    n_in, s_in, p_in = prepared.args

    def warn(unreached: np.ndarray, arrays: List[np.ndarray], values: np.ndarray) -> None:
        # The core names the cause of each NaN (at the cost of those values of H computed
        # once more), but for a level 1 - p that rounded to 1 here, on its way to the core.
        n_a, s_a, p_a = arrays
        status = np.full(prepared.shape, OK, dtype=np.intc)
        level = 1 - p_a[unreached]
        _, status[unreached] = native.H_checked(n_a[unreached], s_a[unreached], level)
        status[unreached] = np.where(level == 1, LEVEL_ROUNDS_TO_ONE, status[unreached])
        warn_statuses(status, values, "Land's H", lambda i: (
            f"for n = {format_number(n_a.reshape(-1)[i])}, s = {float(s_a.reshape(-1)[i])!r}, "
            f"p = {float(p_a.reshape(-1)[i])!r}"), unit="values")

    return _vectorised.finish(native.H(n_in, s_in, 1 - p_in), prepared, warn)
