"""Samples with non-detects: values reported only as below a detection limit.

``censored`` marks the values of ``x`` that are detection limits, not measurements. The
core computes everything (``native.censored_limits``: the censored maximum likelihood fit,
robust ROS, Land's limits on the completed sample or the parametric bootstrap of the fit);
this module reads the flags beside ``x``, checks each sample, names its faults, and warns
in the core's words that the limits are approximate. A sample without non-detects goes the
way of a complete sample, so its result is today's, bit for bit.
"""

from __future__ import annotations

import dataclasses
from typing import Any, Callable, List, NamedTuple, Optional, Tuple

import numpy as np

from . import _checks, _samples, _warnings, native
from ._format import format_level
from ._groups import Form, SliceNames
from ._results import ConfidenceInterval, Groups
from ._warnings import OK, warn_statuses

# The methods of a sample with non-detects, as the user names them, and as the core does.
METHODS = ("mle-bootstrap", "ros-land")
CORE_NAMES = {"mle-bootstrap": "mle_bootstrap", "ros-land": "ros_land", "exact": "exact"}
USER_NAMES = {core: user for user, core in CORE_NAMES.items()}
DEFAULT_METHOD = USER_NAMES[native.default_censored_method]
# The side of the limits, by the alternative.
SIDES = {"less": "upper", "greater": "lower", "two-sided": "two_sided"}


class Fit(NamedTuple):
    """The censored maximum likelihood fit of the logs: their mean and standard deviation
    (mu and sigma, with divisor n for a complete sample); floats for one sample, arrays of
    the samples' shape for several."""

    meanlog: Any
    sdlog: Any


@dataclasses.dataclass(frozen=True)
class Options:
    """How a censored sample's limits are computed: the method asked for, the bootstrap's
    replicates and the seed of its stream."""

    method: str
    replicates: int
    seed: int


def options(method: Any, replicates: Any, seed: Any) -> Options:
    method = _checks.choice(method, "method", METHODS)
    if replicates is None:
        replicates = native.default_replicates
    elif not (isinstance(replicates, (int, np.integer)) and not isinstance(replicates, bool)
              and native.min_replicates <= replicates <= native.max_replicates):
        raise ValueError(f"'replicates' must be a whole number from {native.min_replicates} "
                         f"to {native.max_replicates}")
    if seed is None:
        seed = native.default_seed
    elif not (isinstance(seed, (int, np.integer)) and not isinstance(seed, bool)
              and 0 <= seed < 2 ** 64):
        raise ValueError("'seed' must be a whole number from 0 to 2^64 - 1")
    return Options(method, int(replicates), int(seed))


def flags(censored: Any, shape: Tuple[int, ...]) -> Tuple[np.ndarray, np.ndarray]:
    """The flags of ``censored`` broadcast to ``shape`` (that of x), and the mask of its
    masked elements, whose values are left out as a masked x's are."""
    mask = np.ma.getmaskarray(censored) if np.ma.isMaskedArray(censored) else None
    raw = np.asarray(np.ma.getdata(censored) if mask is not None else censored)
    if raw.dtype.kind == "b":
        values = raw
    elif raw.dtype.kind in "iu" and np.isin(raw, (0, 1)).all():
        values = raw.astype(bool)
    else:
        raise ValueError("'censored' must be a boolean array: True where x is a detection "
                         "limit, False where it is a measured value")
    try:
        values = np.broadcast_to(values, shape)
        mask = np.zeros(shape, bool) if mask is None else np.broadcast_to(mask, shape)
    except ValueError:
        raise ValueError(f"'censored' {raw.shape} does not broadcast to the shape of 'x' "
                         f"{shape}") from None
    return values, mask


@dataclasses.dataclass(frozen=True)
class Samples:
    """The usable values of each sample, their flags and their names, as the core takes
    them; for a sample whose NaN propagates, None."""

    values: List[Optional[np.ndarray]]
    censored: List[Optional[np.ndarray]]
    shape: Tuple[int, ...]
    names: SliceNames

    def where(self, g: int) -> str:
        name = self.names(g)
        return f" in {name}" if name else ""


def samples(x: Any, censored: Any, nan_policy: str, axis: Any) -> Samples:
    """The samples of ``x`` along ``axis`` with their flags; every fault a ValueError naming
    the argument, a value by its place in ``x`` and a sample by its slice."""
    values, x_mask, _ = _checks.numeric_array(x, "x", "a numeric array")
    shape = np.atleast_1d(values).shape
    flag, flag_mask = flags(censored, shape)
    # A detection limit must be a positive finite number too: said as such before the
    # values' own check would call it a value. A NaN is missing, flagged or not, and goes
    # the way of nan_policy.
    x_values = np.atleast_1d(values)
    with np.errstate(invalid="ignore"):
        bad = (flag & ~flag_mask & ~np.atleast_1d(x_mask) & ~np.isnan(x_values)
               & ~((x_values > 0) & np.isfinite(x_values)))
    if bad.any():
        i = int(np.flatnonzero(bad)[0])
        raise ValueError(f"'x' must hold positive finite detection limits where 'censored' is "
                         f"True, but {_checks.index_text('x', shape, i)} is "
                         f"{float(x_values.flat[i])!r}")
    masked = np.ma.masked_array(x_values, np.atleast_1d(x_mask) | flag_mask)
    found = _samples.samples(masked, nan_policy, axis)
    ax = _checks.axis(axis, len(shape))
    moved = flag if ax is None else np.moveaxis(flag, ax, -1)
    rows = moved.reshape(found.rows.shape)
    out_values: List[Optional[np.ndarray]] = []
    out_flags: List[Optional[np.ndarray]] = []
    for g in range(found.rows.shape[0]):
        if found.propagated[g]:
            out_values.append(None)
            out_flags.append(None)
            continue
        usable = found.usable[g]
        x_g, c_g = found.rows[g][usable], rows[g][usable]
        detected = x_g[~c_g]
        if detected.size < native.min_detected:
            raise ValueError(f"'x' must have at least {native.min_detected} detected values "
                             f"(censored False){found.where(g)}, not {detected.size}")
        if np.all(detected == detected[0]):
            raise ValueError(f"'x' has all detected values equal{found.where(g)}: at least 2 "
                             "distinct ones are needed")
        out_values.append(np.ascontiguousarray(x_g))
        out_flags.append(np.ascontiguousarray(c_g))
    return Samples(out_values, out_flags, found.shape, found.names)


class Computed(NamedTuple):
    """The numbers of each sample of a call, flat: the estimate, the limits and their Monte
    Carlo errors, n, the fit, the count of non-detects, the method that gave the limits,
    and the statuses of the limits and of the warning."""

    estimate: np.ndarray
    low: np.ndarray
    high: np.ndarray
    low_error: np.ndarray
    high_error: np.ndarray
    n: np.ndarray
    meanlog: np.ndarray
    sdlog: np.ndarray
    nondetects: np.ndarray
    method: np.ndarray
    low_status: np.ndarray
    high_status: np.ndarray
    warning: np.ndarray


def compute(found: Samples, statistic: str, parameter: float, level: float, alternative: str,
            opts: Options) -> Computed:
    """The core's limits of each sample (NaN for one whose NaN propagates)."""
    count = len(found.values)
    arrays = [np.full(count, np.nan) for _ in range(9)]
    method = np.full(count, "exact", dtype=object)
    statuses = [np.full(count, OK, dtype=np.intc) for _ in range(3)]
    for g, (x, c) in enumerate(zip(found.values, found.censored)):
        if x is None:
            method[g] = ""
            continue
        r = native.censored_limits(statistic, x, c, parameter, level, SIDES[alternative],
                                   CORE_NAMES[opts.method], opts.replicates, opts.seed)
        fit = r["fit"]
        for a, value in zip(arrays, (r["estimate"], r["lower"], r["upper"], r["lower_mc_error"],
                                     r["upper_mc_error"], x.size, fit["meanlog"], fit["sdlog"],
                                     r["nondetects"])):
            a[g] = value
        method[g] = USER_NAMES[r["method"]]
        # The open end of a one-sided limit is the end of the range, no value to warn of.
        statuses[0][g] = r["lower_cause"] if alternative != "less" else OK
        statuses[1][g] = r["upper_cause"] if alternative != "greater" else OK
        statuses[2][g] = r["warning"]
    return Computed(*arrays, method, *statuses)


def warn(computed: Computed, subject: str, level: float, alternative: str,
         names: SliceNames) -> None:
    """A RuntimeWarning for each cause of a limit that is NaN, and one that the limits are
    approximate (more strongly past half non-detects), worded from the core's table."""
    shown = format_level(level)

    def where(i: int) -> str:
        name = names(i)
        text = (f"n = {int(computed.n[i])}, {int(computed.nondetects[i])} non-detects, "
                f"method {computed.method[i]}")
        return f"for {name} ({text})" if name else f"for {text}"

    for side, values, status in (("lower", computed.low, computed.low_status),
                                 ("upper", computed.high, computed.high_status)):
        warn_statuses(status, values, f"the {side} limit{subject} at level {shown}", where)
    limits = {"less": "upper limit", "greater": "lower limit"}.get(alternative, "interval")
    codes = computed.warning
    for code in np.unique(codes):
        if code == OK:
            continue
        concerned = np.flatnonzero(codes == code)
        text = f"the {limits}{subject} {where(int(concerned[0]))} {native.status_causes[code]}"
        if codes.size > 1:
            text += f" ({concerned.size} of {codes.size} groups)"
        _warnings.warn(text)


@dataclasses.dataclass(frozen=True)
class Call:
    """What a result of samples with non-detects needs to compute its limits at another
    level: the samples, the statistic, the method's options and the form of the values."""

    samples: Samples
    statistic: str
    parameter: float
    subject: str  # what the limits bound, after "the upper limit": "", " of the 95th percentile"
    opts: Options
    form: Form

    def limits(self, level: float, alternative: str) -> Tuple[Any, Any]:
        computed = compute(self.samples, self.statistic, self.parameter, level, alternative,
                           self.opts)
        warn(computed, self.subject, level, alternative, self.samples.names)
        return self.shaped(computed.low, "low"), self.shaped(computed.high, "high")

    def shaped(self, values: np.ndarray, name: str) -> Any:
        return self.form(np.asarray(values).reshape(self.samples.shape), name)


def _count(values: np.ndarray, form: Form) -> Any:
    out = form(values, "n")
    return int(out) if form.scalar and np.isfinite(out) else out


def result(x: Any, censored: Any, nan_policy: str, axis: Any, statistic: str,
           parameter: float, subject: str, level: float, alternative: str, opts: Options,
           today: Callable[..., Any], make: Callable[..., Any],
           complete_only: Optional[str] = None) -> Any:
    """The result of a sample with flags: ``today(n, ybar, s, names, form)`` where no sample
    has a non-detect (today's result, bit for bit, with the fit added), otherwise
    ``make(**fields)`` with the core's numbers; ``complete_only``, when given, is the
    ValueError's message for a call that only a complete sample can answer."""
    found = samples(x, censored, nan_policy, axis)
    form = Form(found.shape == ())
    count = len(found.values)
    n, ybar, s = (np.full(count, np.nan) for _ in range(3))
    fit_mu, fit_sigma = np.full(count, np.nan), np.full(count, np.nan)
    for g, (values, flags_g) in enumerate(zip(found.values, found.censored)):
        if values is None:
            continue
        n[g] = values.size
        if not flags_g.any():
            ybar[g], s[g] = _samples.log_summary(np.log(values))
        fit = native.censored_mle(values, flags_g)
        fit_mu[g], fit_sigma[g] = fit["meanlog"], fit["sdlog"]
    shape = found.shape
    fit_out = Fit(form(fit_mu.reshape(shape), "meanlog"), form(fit_sigma.reshape(shape), "sdlog"))
    nondetects = np.array([np.nan if c is None else float(c.sum()) for c in found.censored])
    if not np.nansum(nondetects):
        done = today(n.reshape(shape), ybar.reshape(shape), s.reshape(shape), found.names, form)
        zero = form(np.where(np.isnan(n), np.nan, 0.0).reshape(shape), "mc_error")
        exact = np.where(np.isnan(n), "", "exact").astype(object).reshape(shape)
        return dataclasses.replace(
            done, fit=fit_out, nondetects=_count(nondetects.reshape(shape), form),
            limits_method=exact.item() if form.scalar else exact,
            mc_error=ConfidenceInterval(zero, zero))
    if complete_only is not None:
        raise ValueError(complete_only)
    call = Call(found, statistic, parameter, subject, opts, form)
    computed = compute(found, statistic, parameter, level, alternative, opts)
    warn(computed, subject, level, alternative, found.names)
    # The summaries of a sample with non-detects are the fit's; of one without, the logs'.
    meanlog = np.where(np.isnan(ybar), computed.meanlog, ybar)
    sdlog = np.where(np.isnan(s), computed.sdlog, s)
    methods = computed.method.reshape(shape)
    return make(
        estimate=call.shaped(computed.estimate, "estimate"), n=_count(n.reshape(shape), form),
        meanlog=call.shaped(meanlog, "meanlog"), sdlog=call.shaped(sdlog, "sdlog"),
        alternative=alternative, confidence_level=level,
        _interval=ConfidenceInterval(call.shaped(computed.low, "low"),
                                     call.shaped(computed.high, "high")),
        _groups=Groups(n.reshape(shape), meanlog.reshape(shape), sdlog.reshape(shape),
                       found.names, form),
        fit=fit_out, nondetects=_count(nondetects.reshape(shape), form),
        limits_method=methods.item() if form.scalar else methods,
        mc_error=ConfidenceInterval(call.shaped(computed.low_error, "low_error"),
                                    call.shaped(computed.high_error, "high_error")),
        _censored=call)
