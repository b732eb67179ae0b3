"""The exact power of Land's one-sided test for a lognormal mean, and the smallest sample size
or the ratio nearest 1 that reaches a given power, on the native core's functions; the result
has the fields of R's power.htest."""

from __future__ import annotations

import dataclasses
import math
from statistics import NormalDist
from typing import Any, Callable, Dict, Optional

import numpy as np
from numpy.typing import ArrayLike

from . import _checks, _format, native
from ._warnings import warn

METHOD = "Exact power of Land's one-sided test for a lognormal mean"
NOTE = ("ratio is the true mean over mu, the mean under the null hypothesis; sdlog is the "
        "standard deviation of the logarithms")
# The sample size searched up to, as the core searches.
N_MAX = 10000
# Solving for the ratio, as the R package solves: the tolerance on log(ratio), and the
# furthest ratio searched, exp(-+LOG_RATIO_MAX).
RATIO_TOL = 1e-6
LOG_RATIO_MAX = 100

# Why a power may be NaN, worded after "the power ...".
_UNRESOLVED = ("cannot be computed to {tol:g} by Land's method (values of H beyond its reach "
               "would matter, or sdlog = {sdlog!r} is too small)")

_NORMAL = NormalDist()


@dataclasses.dataclass(frozen=True)
class PowerResult:
    """The result of :func:`power_land_test`, with the fields of R's ``power.htest``.

    Attributes
    ----------
    n : int or ndarray
        The sample size (computed when it was None), or the sizes given.
    sdlog : float
        The planning value of the standard deviation of the logarithms.
    ratio : float
        The true mean over mu0, the mean under the null hypothesis (computed when it was
        None).
    confidence_level : float
        The confidence level of the limit; the test has size 1 - confidence_level.
    power : float or ndarray
        The power at each n (computed when it was None), or the power reached by the
        computed n or ratio.
    alternative : str
        "less" or "greater".
    method : str
        What was computed.
    note : str
        What ratio and sdlog mean and, when n or ratio was computed, the target power.

    A result pickles, so a process pool or a dask cluster can return one.

    Examples
    --------
    >>> import velbrook
    >>> res = velbrook.power_land_test(n=10, sdlog=1.0, ratio=0.5)
    >>> print(res)  # doctest: +ELLIPSIS
    <BLANKLINE>
         Exact power of Land's one-sided test for a lognormal mean
    <BLANKLINE>
                  n = 10
                  ...
    """

    n: Any
    sdlog: float
    ratio: float
    confidence_level: float
    power: Any
    alternative: str
    method: str
    note: str

    def __str__(self) -> str:
        return _format.power_report(self)


# ---------------------------------------------------------------------------------------
# Checks, with the R package's messages in Python's names


def _positive(value: Any, name: str) -> float:
    if not (_checks.is_real_scalar(value) and math.isfinite(value) and value > 0):
        raise ValueError(f"'{name}' must be a single positive finite number")
    return float(value)


def _unknown(n: Any, power: Any, ratio: Any) -> str:
    """Which of n, power and ratio is None, the one to compute."""
    missing = [name for name, value in (("n", n), ("power", power), ("ratio", ratio))
               if value is None]
    if len(missing) != 1:
        count = ("none is", "", "two are", "all three are")[len(missing)]
        raise ValueError("exactly one of 'n', 'power' and 'ratio' must be None, the one to "
                         f"compute; {count} None")
    return missing[0]


def _sizes(n: Any) -> np.ndarray:
    try:
        values, _, _ = _checks.numeric_array(n, "n")
    except ValueError:
        values = None
    if values is None or values.size == 0 or not np.all(
            np.isfinite(values) & (values >= 3) & (values == np.floor(values))):
        raise ValueError("'n' must be a vector of whole numbers, each at least 3")
    return values


def _probability(power: Any) -> float:
    if not (_checks.is_real_scalar(power) and 0 < power < 1):
        raise ValueError("'power' must be a single number strictly between 0 and 1")
    return float(power)


def _resolvable(target: float) -> None:
    """A search compares computed powers with the target: one within their accuracy of 1
    cannot be told from the powers below it."""
    if target > 1 - native.power_abs_tol:
        raise ValueError(f"'power' = {_format.format_level(target)} is within "
                         f"{native.power_abs_tol:g} of 1, closer than the power is computed: "
                         "no search can tell whether it is reached")


# ---------------------------------------------------------------------------------------
# The user's function


def power_land_test(n: Optional[ArrayLike] = None, sdlog: Optional[float] = None,
                    ratio: Optional[float] = None, confidence_level: float = 0.95,
                    power: Optional[float] = None, alternative: str = "less") -> PowerResult:
    """The exact power of Land's one-sided test for a lognormal mean, or the smallest sample
    size, or the ratio nearest 1, that reaches a given power.

    Exactly one of ``n``, ``power`` and ``ratio`` must be None: that one is computed.

    Parameters
    ----------
    n : array_like, optional
        Sample sizes: whole numbers of at least 3 (an array gives a power for each; one
        size to compute the ratio), or None to compute the smallest sample size that
        reaches ``power``.
    sdlog : float
        The planning value of sigma, the standard deviation of the logarithms.
    ratio : float, optional
        The true mean over mu0, the mean under the null hypothesis (an action level, say),
        or None to compute the ratio nearest 1 whose power at ``n`` reaches ``power``:
        below 1 for "less", above 1 for "greater".
    confidence_level : float, optional
        The confidence level of the limit (default 0.95); the test has size
        1 - confidence_level.
    power : float, optional
        The power wanted, strictly between 0 and 1, or None to compute the power of ``n``.
    alternative : {"less", "greater"}, optional
        "less": the test shows that the mean is below mu0 (the upper limit falls below
        it); "greater": that it is above (the lower limit lies above it).

    Returns
    -------
    PowerResult
        With the fields of R's ``power.htest``.

    Raises
    ------
    ValueError
        For a bad argument, naming it, with the messages of the R package; when no n up
        to 10,000, or no ratio up to exp(100) away from 1, reaches the target power; and
        when a power the search needs cannot be computed to its accuracy.

    Warns
    -----
    RuntimeWarning
        For each given n whose power cannot be computed to its accuracy (it is NaN).

    Notes
    -----
    The power is E[Phi(c(s))] over the distribution of the sample's log standard deviation
    s, with one value of Land's H per node of an adaptive quadrature (the native core's
    ``lognormal_power_less`` and ``lognormal_power_greater``), to 1e-10; the sample size is
    the smallest whole n >= 3 whose power reaches the target (``lognormal_sample_size_less``
    and ``_greater``). The ratio is searched on the log scale from the nearest ratio that a
    test knowing sigma could detect, and returned within 1e-6 of log(ratio) on the side
    where the power reaches the target, with the power it reaches. At ratio = 1 the power is
    1 - confidence_level: the test is exact.

    Examples
    --------
    With 10 samples and sdlog = 1, how likely is the 95% upper limit to fall below the
    action level if the true mean is half of it? How many samples make that likely
    enough (power 0.8)? And what ratio do 10 samples detect with that power?

    >>> import velbrook
    >>> round(velbrook.power_land_test(n=10, sdlog=1.0, ratio=0.5).power, 4)
    0.3442
    >>> velbrook.power_land_test(sdlog=1.0, ratio=0.5, power=0.8).n
    30
    >>> round(velbrook.power_land_test(n=10, sdlog=1.0, power=0.8).ratio, 5)
    0.20374
    """
    unknown = _unknown(n, power, ratio)
    n_values = _sizes(n) if n is not None else None
    sdlog = _positive(sdlog, "sdlog")
    if ratio is not None:
        ratio = _positive(ratio, "ratio")
    confidence_level = _checks.confidence_level(confidence_level)
    if power is not None:
        power = _probability(power)
    if not (isinstance(alternative, str) and alternative in ("less", "greater")):
        raise ValueError("'alternative' must be \"less\" or \"greater\"")
    if power is not None:
        _resolvable(power)

    if unknown == "power":
        return _powers(n_values, sdlog, ratio, confidence_level, alternative)
    if unknown == "n":
        return _sample_size(sdlog, ratio, confidence_level, power, alternative)
    if n_values.size != 1:
        raise ValueError("'n' must be a single sample size to compute ratio")
    if power <= 1 - confidence_level:
        raise ValueError("'power' must be above 1 - confidence_level = "
                         f"{_format.format_level(1 - confidence_level)} to compute ratio: the "
                         "power at ratio = 1 is already that")
    return _ratio(int(n_values.reshape(-1)[0]), sdlog, confidence_level, power, alternative)


# ---------------------------------------------------------------------------------------
# What each unknown takes


def _power_function(alternative: str) -> Callable[..., Any]:
    return native.lognormal_power_less if alternative == "less" else \
        native.lognormal_power_greater


def _powers(n_values: np.ndarray, sdlog: float, ratio: float, confidence_level: float,
            alternative: str) -> PowerResult:
    powers = _power_function(alternative)(n_values, sdlog, ratio, confidence_level)
    unvouched = np.flatnonzero(np.isnan(powers))
    if unvouched.size:
        first = _format.format_number(n_values.reshape(-1)[unvouched[0]])
        warn(f"the power for n = {first} ({unvouched.size} of {n_values.size} sizes) "
             + _UNRESOLVED.format(tol=native.power_abs_tol, sdlog=sdlog) + "; it is NaN")
    if n_values.ndim == 0:
        n_out: Any = int(n_values)
        powers = float(powers)
    else:
        n_out = n_values.astype(int)
    return PowerResult(n=n_out, sdlog=sdlog, ratio=ratio, confidence_level=confidence_level,
                       power=powers, alternative=alternative, method=METHOD, note=NOTE)


def _sample_size(sdlog: float, ratio: float, confidence_level: float, target: float,
                 alternative: str) -> PowerResult:
    wrong_side = ratio >= 1 if alternative == "less" else ratio <= 1
    if wrong_side:
        raise ValueError(
            f"'ratio' must be {'below' if alternative == 'less' else 'above'} 1 to compute n "
            f"for alternative = \"{alternative}\": otherwise the power is at most "
            f"1 - confidence_level = {1 - confidence_level:.7g} whatever n is")
    f = native.lognormal_sample_size_less if alternative == "less" else \
        native.lognormal_sample_size_greater
    size, reached = f(sdlog, ratio, confidence_level, target)
    if math.isnan(size):
        # The core gives no sample size when none up to N_MAX reaches the target (decided
        # from bounds, quickly) and when a power on the way cannot be computed. Telling the
        # two apart, or giving the power at N_MAX as the R package does, would take a power
        # at n = 10,000: up to a minute.
        raise ValueError(
            f"the target power {_format.format_level(target)} is out of reach: no sample size "
            f"up to {N_MAX}, the largest searched, reaches it (or the power of one on the way "
            f"cannot be computed to {native.power_abs_tol:g})")
    return PowerResult(n=int(size), sdlog=sdlog, ratio=ratio,
                       confidence_level=confidence_level, power=float(reached),
                       alternative=alternative, method=METHOD,
                       note=f"{NOTE}; n is the smallest sample size whose power reaches "
                            f"{_format.format_level(target)}")


def _probit(p: float) -> float:
    """Phi^-1(p), with p kept inside (0, 1) so that a power of 0 or 1 has a finite one."""
    return _NORMAL.inv_cdf(min(max(p, 1e-300), 1 - 2 ** -53))


def _ratio(n: int, sdlog: float, confidence_level: float, target: float,
           alternative: str) -> PowerResult:
    """The ratio nearest 1, on the alternative's side of it, whose power at n reaches the
    target, found in u = |log(ratio)|, where the power rises.

    No test of the mean at this level is more powerful than the z test that knows sigma, whose
    power is Phi(u sqrt(n)/sigma - z_conf): the power falls short of the target at every u
    below the root of that bound, so the search starts there. It doubles u until the power
    reaches the target, then narrows the bracket by regula falsi on the normal quantile of
    the power, nearly linear in u, to RATIO_TOL."""
    direction = -1 if alternative == "less" else 1
    f = _power_function(alternative)
    furthest = math.exp(direction * LOG_RATIO_MAX)
    powers: Dict[float, float] = {}

    def power_at(u: float) -> float:
        if u not in powers:
            p = float(f(n, sdlog, math.exp(direction * u), confidence_level))
            if math.isnan(p):
                raise ValueError(
                    f"the ratio for power {_format.format_level(target)} cannot be found for "
                    f"n = {n}: the power at ratio = {math.exp(direction * u):.7g} "
                    + _UNRESOLVED.format(tol=native.power_abs_tol, sdlog=sdlog))
            powers[u] = p
        return powers[u]

    def out_of_reach(how: str, p: float) -> ValueError:
        return ValueError(
            f"the target power {_format.format_level(target)} is out of reach for n = {n}: at "
            f"ratio = {furthest:.7g}, the furthest from 1 searched, the power is {how} "
            f"{_format.format_power(p)}")

    z_conf = _NORMAL.inv_cdf(confidence_level)
    near = (_NORMAL.inv_cdf(target) + z_conf) * sdlog / math.sqrt(n)
    if near > LOG_RATIO_MAX:
        bound = _NORMAL.cdf(LOG_RATIO_MAX * math.sqrt(n) / sdlog - z_conf)
        raise out_of_reach("at most", bound)
    if power_at(near) >= target:
        return _ratio_result(n, sdlog, confidence_level, target, alternative,
                             math.exp(direction * near), powers[near])
    while True:
        # near is 0 when the two normal quantiles cancel (a target within rounding of
        # 1 - confidence_level): the doubling then starts from the tolerance.
        out = min(max(2 * near, RATIO_TOL), LOG_RATIO_MAX)
        if power_at(out) >= target:
            break
        if out >= LOG_RATIO_MAX:
            raise out_of_reach("only", powers[out])
        near = out
    level = _probit(target)
    u = _reaching_end(lambda v: _probit(power_at(v)) - level, near, out, RATIO_TOL)
    return _ratio_result(n, sdlog, confidence_level, target, alternative,
                         math.exp(direction * u), powers[u])


def _reaching_end(g: Callable[[float], float], lo: float, hi: float, tol: float) -> float:
    """The upper end of a bracket [lo, hi] of the root of the rising g (g(lo) < 0 <= g(hi)),
    where g >= 0, once the bracket is narrower than tol: regula falsi in Illinois's variant
    (the value kept at an end that stays twice running is halved, so that both ends close
    in), each probe at least tol/2 inside the bracket so that the last one closes it."""
    g_lo, g_hi = g(lo), g(hi)
    side = 0
    while hi - lo > tol:
        x = (lo * g_hi - hi * g_lo) / (g_hi - g_lo)
        x = min(max(x, lo + tol / 2), hi - tol / 2)
        gx = g(x)
        if gx >= 0:
            hi, g_hi = x, gx
            if side == 1:
                g_lo *= 0.5
            side = 1
        else:
            lo, g_lo = x, gx
            if side == -1:
                g_hi *= 0.5
            side = -1
    return hi


def _ratio_result(n: int, sdlog: float, confidence_level: float, target: float,
                  alternative: str, ratio: float, reached: float) -> PowerResult:
    return PowerResult(n=n, sdlog=sdlog, ratio=ratio, confidence_level=confidence_level,
                       power=reached, alternative=alternative, method=METHOD,
                       note=f"{NOTE}; ratio is the ratio nearest 1 whose power reaches "
                            f"{_format.format_level(target)}")
