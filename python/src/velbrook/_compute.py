"""The statistics of arrays of groups, each summarised by n, ybar and s, from the core's
statistics layer: the estimate of the mean, the limits and the p-values, each value with
the status that names the cause of a NaN, an infinity or a 0. The causes are warned of here,
in the core's words; this module decides none of them.
"""

from __future__ import annotations

from typing import Callable, Optional, Tuple

import numpy as np

from . import native
from ._format import format_level
from ._warnings import OUTSIDE_DOMAIN, describe, warn_statuses

Names = Callable[[int], Optional[str]]


def estimate(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, names: Names) -> np.ndarray:
    """The minimum-variance unbiased estimate exp(ybar) g_n(s^2/2) of each group, with
    Finney's g as the core sums it, to the last place over the whole double range."""
    value, status = (np.asarray(a) for a in native.lognormal_estimate(n, ybar, s))
    warn_statuses(status, value, "the estimate", lambda i: describe(names, n, s, i))
    return value


def limits(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, level: float, alternative: str,
           method: str, names: Names) -> Tuple[np.ndarray, np.ndarray]:
    """The lower and upper limits of every group at confidence ``level``: 0 below an upper
    limit, inf above a lower one."""
    if method == "umpu":
        low, high, low_status, high_status = native.lognormal_interval_umpu_checked(
            n, ybar, s, level)
    elif alternative == "two-sided":
        low, high, low_status, high_status = native.lognormal_interval_equal_tailed_checked(
            n, ybar, s, level)
    elif alternative == "less":
        high, high_status = native.lognormal_ucl_checked(n, ybar, s, level)
        low, low_status = np.where(np.asarray(high_status) == OUTSIDE_DOMAIN, np.nan, 0.0), None
    else:
        low, low_status = native.lognormal_lcl_checked(n, ybar, s, level)
        high, high_status = np.where(np.asarray(low_status) == OUTSIDE_DOMAIN, np.nan,
                                     np.inf), None
    low, high = np.asarray(low, float), np.asarray(high, float)
    shown = format_level(level)
    for side, values, status in (("lower", low, low_status), ("upper", high, high_status)):
        if status is not None:
            warn_statuses(status, values, f"the {side} limit at level {shown}",
                          lambda i: describe(names, n, s, i))
    return low, high


_PVALUES = {"less": native.lognormal_pvalue_less_checked,
            "greater": native.lognormal_pvalue_greater_checked,
            "two-sided": native.lognormal_pvalue_two_sided_checked}


def pvalues(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, mu: np.ndarray, alternative: str,
            method: str, names: Names) -> np.ndarray:
    """The p-values of Land's exact test of each group's mean against its mu."""
    test = native.lognormal_pvalue_umpu_checked if method == "umpu" else _PVALUES[alternative]
    p, status = (np.asarray(a) for a in test(n, ybar, s, mu))
    flat_mu = np.broadcast_to(mu, p.shape).reshape(-1)
    warn_statuses(status, p, "the p-value",
                  lambda i: f"for mu = {flat_mu[i]!r} {describe(names, n, s, i)}")
    return np.asarray(p, float)
