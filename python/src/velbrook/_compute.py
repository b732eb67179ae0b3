"""The statistics of arrays of groups, each summarised by n, ybar and s, from the core's
statistics layer: the estimate of the mean, the limits and the p-values, the percentile's
and the exceedance fraction's estimates and limits and EN 689's test, each value with the
status that names the cause of a NaN, an infinity or a 0. The causes are warned of here,
in the core's words; this module decides none of them.
"""

from __future__ import annotations

from typing import Any, Callable, Optional, Tuple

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


def sided_limits(functions: Tuple[Callable[..., Any], Callable[..., Any], Callable[..., Any]],
                 args: Tuple[np.ndarray, ...], level: float, alternative: str,
                 ends: Tuple[float, float], subject: Callable[[str], str],
                 where: Callable[[int], str]) -> Tuple[np.ndarray, np.ndarray]:
    """The lower and upper limits of every group at confidence ``level`` from the checked
    functions (lower limit, upper limit, two-sided pair) of ``args`` and the level, the end of
    the range in ``ends`` on the open side of a one-sided limit; a warning for each cause of a
    limit that is not the method's answer, about ``subject(side)`` at ``where(i)``."""
    lcl, ucl, pair = functions
    if alternative == "two-sided":
        low, high, low_status, high_status = pair(*args, level)
    elif alternative == "less":
        high, high_status = ucl(*args, level)
        low, low_status = np.where(np.asarray(high_status) == OUTSIDE_DOMAIN, np.nan,
                                   ends[0]), None
    else:
        low, low_status = lcl(*args, level)
        high, high_status = np.where(np.asarray(low_status) == OUTSIDE_DOMAIN, np.nan,
                                     ends[1]), None
    low, high = np.asarray(low, float), np.asarray(high, float)
    for side, values, status in (("lower", low, low_status), ("upper", high, high_status)):
        if status is not None:
            warn_statuses(status, values, subject(side), where)
    return low, high


def limits(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, level: float, alternative: str,
           method: str, names: Names) -> Tuple[np.ndarray, np.ndarray]:
    """The lower and upper limits of every group at confidence ``level``: 0 below an upper
    limit, inf above a lower one."""
    pair = (native.lognormal_interval_umpu_checked if method == "umpu"
            else native.lognormal_interval_equal_tailed_checked)
    shown = format_level(level)
    return sided_limits((native.lognormal_lcl_checked, native.lognormal_ucl_checked, pair),
                        (n, ybar, s), level, alternative, (0.0, np.inf),
                        lambda side: f"the {side} limit at level {shown}",
                        lambda i: describe(names, n, s, i))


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


# ---------------------------------------------------------------------------------------
# The exposure statistics: each an estimate and its limits, the same in every group but for
# the summaries, and the EN 689 test.

_PERCENTILE = (native.percentile_lcl_checked, native.percentile_ucl_checked,
               native.percentile_interval_checked)
_EXCEEDANCE = (native.exceedance_lcl_checked, native.exceedance_ucl_checked,
               native.exceedance_interval_checked)


def _estimate(checked: Tuple[Any, Any], subject: str, where: Callable[[int], str]
              ) -> np.ndarray:
    value, status = (np.asarray(a) for a in checked)
    warn_statuses(status, value, subject, where)
    return np.asarray(value, float)


def percentile_estimate(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, p: float, name: str,
                        names: Names) -> np.ndarray:
    """exp(ybar + z_p s), the estimate of the p-quantile (``name``, "95th percentile")."""
    return _estimate(native.percentile_estimate_checked(ybar, s, p), f"the estimate of the {name}",
                     lambda i: describe(names, n, s, i))


def percentile_limits(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, p: float, name: str,
                      level: float, alternative: str, names: Names
                      ) -> Tuple[np.ndarray, np.ndarray]:
    """The exact limits of the p-quantile at confidence ``level``: 0 below an upper limit,
    inf above a lower one."""
    shown = format_level(level)
    return sided_limits(_PERCENTILE, (n, ybar, s, p), level, alternative, (0.0, np.inf),
                        lambda side: f"the {side} limit of the {name} at level {shown}",
                        lambda i: describe(names, n, s, i))


def exceedance_estimate(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, limit: float,
                        name: str, names: Names) -> np.ndarray:
    """Phi((ybar - log limit)/s), the estimate of the fraction above the limit (``name``,
    "fraction above 12")."""
    return _estimate(native.exceedance_estimate_checked(ybar, s, limit),
                     f"the estimate of the {name}", lambda i: describe(names, n, s, i))


def exceedance_limits(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, limit: float, name: str,
                      level: float, alternative: str, names: Names
                      ) -> Tuple[np.ndarray, np.ndarray]:
    """The exact limits of the fraction above the limit at confidence ``level``: 0 below an
    upper limit, 1 above a lower one."""
    shown = format_level(level)
    return sided_limits(_EXCEEDANCE, (n, ybar, s, limit), level, alternative, (0.0, 1.0),
                        lambda side: f"the {side} limit of the {name} at level {shown}",
                        lambda i: describe(names, n, s, i))


def en689(n: np.ndarray, ybar: np.ndarray, s: np.ndarray, oelv: float, largest: np.ndarray,
          names: Names) -> Tuple[np.ndarray, np.ndarray, np.ndarray, np.ndarray]:
    """U_R, U_T and the codes of the decision and its status of EN 689's test of each
    sample; a warning for each cause of a test without a decision (but for NaN samples)."""
    u_r, u_t, decision, status = (np.asarray(a) for a in native.en689_test(n, ybar, s, oelv,
                                                                           largest))
    warn_statuses(status, u_t, "EN 689's U_T (the tolerance factor)",
                  lambda i: describe(names, n, s, i))
    return np.asarray(u_r, float), np.asarray(u_t, float), decision, status
