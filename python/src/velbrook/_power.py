"""The exact power of Land's one-sided test for a lognormal mean, and the smallest sample size
that reaches a given power, on the native core's functions; the result has the fields of
R's power.htest."""

from __future__ import annotations

import dataclasses
import math
from typing import Any, Optional

import numpy as np
from numpy.typing import ArrayLike

from . import _checks, _format, native
from ._checks import warn

METHOD = "Exact power of Land's one-sided test for a lognormal mean"
NOTE = ("ratio is the true mean over mu, the mean under the null hypothesis; sdlog is the "
        "standard deviation of the logarithms")
# The sample size searched up to, as the core searches.
N_MAX = 10000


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
        The true mean over mu0, the mean under the null hypothesis.
    confidence_level : float
        The confidence level of the limit; the test has size 1 - confidence_level.
    power : float or ndarray
        The power at each n (computed when it was None), or the power reached by the
        computed n.
    alternative : str
        "less" or "greater".
    method : str
        What was computed.
    note : str
        What ratio and sdlog mean and, when n was computed, the target power.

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


def _positive(value: Any, name: str) -> float:
    if not (_checks.is_real_scalar(value) and math.isfinite(value) and value > 0):
        raise ValueError(f"'{name}' must be a single positive finite number")
    return float(value)


def power_land_test(n: Optional[ArrayLike] = None, sdlog: Optional[float] = None,
                    ratio: Optional[float] = None, confidence_level: float = 0.95,
                    power: Optional[float] = None, alternative: str = "less") -> PowerResult:
    """The exact power of Land's one-sided test for a lognormal mean, or the smallest sample
    size that reaches a given power.

    Exactly one of ``n`` and ``power`` must be None: that one is computed.

    Parameters
    ----------
    n : array_like, optional
        Sample sizes: whole numbers of at least 3 (an array gives a power for each), or
        None to compute the smallest sample size that reaches ``power``.
    sdlog : float
        The planning value of sigma, the standard deviation of the logarithms.
    ratio : float
        The true mean over mu0, the mean under the null hypothesis (an action level, say).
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
        For a bad argument, naming it, with the messages of the R package; and when no n up
        to 10,000 reaches the target power.

    Notes
    -----
    The power is E[Phi(c(s))] over the distribution of the sample's log standard deviation
    s, with one value of Land's H per node of an adaptive quadrature (the native core's
    ``lognormal_power_less`` and ``lognormal_power_greater``); the sample size is the
    smallest whole n >= 3 whose power reaches the target (``lognormal_sample_size_less``
    and ``_greater``). At ratio = 1 the power is 1 - confidence_level: the test is exact.

    Examples
    --------
    With 10 samples and sdlog = 1, how likely is the 95% upper limit to fall below the
    action level if the true mean is half of it? And how many samples make that likely
    enough (power 0.8)?

    >>> import velbrook
    >>> round(velbrook.power_land_test(n=10, sdlog=1.0, ratio=0.5).power, 4)
    0.3442
    >>> velbrook.power_land_test(sdlog=1.0, ratio=0.5, power=0.8).n
    30
    """
    if (n is None) == (power is None):
        raise ValueError("exactly one of 'n' and 'power' must be None, the one to compute; "
                         + ("both are None" if n is None else "neither is None"))
    n_values = None
    if n is not None:
        try:
            n_values, _, _ = _checks.numeric_array(n, "n")
        except ValueError:
            n_values = None
        if n_values is None or n_values.size == 0 or not np.all(
                np.isfinite(n_values) & (n_values >= 3) & (n_values == np.floor(n_values))):
            raise ValueError("'n' must be a vector of whole numbers, each at least 3")
    sdlog = _positive(sdlog, "sdlog")
    ratio = _positive(ratio, "ratio")
    confidence_level = _checks.confidence_level(confidence_level)
    if power is not None and not (_checks.is_real_scalar(power) and 0 < power < 1):
        raise ValueError("'power' must be a single number strictly between 0 and 1")
    if not (isinstance(alternative, str) and alternative in ("less", "greater")):
        raise ValueError("'alternative' must be \"less\" or \"greater\"")

    if n_values is not None:
        f = native.lognormal_power_less if alternative == "less" else \
            native.lognormal_power_greater
        powers = f(n_values, sdlog, ratio, confidence_level)
        unvouched = np.flatnonzero(np.isnan(powers))
        if unvouched.size:
            first = _format.format_number(n_values.reshape(-1)[unvouched[0]])
            warn(f"the power for n = {first} ({unvouched.size} of {n_values.size} sizes) "
                 "cannot be computed to 1e-10 by Land's method (values of H beyond its reach "
                 f"would matter, or sdlog = {sdlog!r} is too small); it is NaN")
        if n_values.ndim == 0:
            n_out: Any = int(n_values)
            powers = float(powers)
        else:
            n_out = n_values.astype(int)
        return PowerResult(n=n_out, sdlog=sdlog, ratio=ratio,
                           confidence_level=confidence_level, power=powers,
                           alternative=alternative, method=METHOD, note=NOTE)

    wrong_side = ratio >= 1 if alternative == "less" else ratio <= 1
    if wrong_side:
        raise ValueError(
            f"'ratio' must be {'below' if alternative == 'less' else 'above'} 1 to compute n "
            f"for alternative = \"{alternative}\": otherwise the power is at most "
            f"1 - confidence_level = {1 - confidence_level:.7g} whatever n is")
    target = float(power)
    f = native.lognormal_sample_size_less if alternative == "less" else \
        native.lognormal_sample_size_greater
    size, reached = f(sdlog, ratio, confidence_level, target)
    if math.isnan(size):
        # The core gives no sample size when none up to N_MAX reaches the target (decided
        # from bounds, quickly) and when a power on the way cannot be computed. Telling the
        # two apart, or giving the power at N_MAX as the R package does, would take a power
        # at n = 10,000: up to a minute.
        raise ValueError(
            f"the target power {target:.7g} is out of reach: no sample size up to {N_MAX}, "
            "the largest searched, reaches it (or the power of one on the way cannot be "
            "computed to 1e-10)")
    return PowerResult(n=int(size), sdlog=sdlog, ratio=ratio,
                       confidence_level=confidence_level, power=float(reached),
                       alternative=alternative, method=METHOD,
                       note=f"{NOTE}; n is the smallest sample size whose power reaches "
                            f"{target:.7g}")
