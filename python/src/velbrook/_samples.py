"""From raw data to the summaries of each sample: the sample size, and the mean and standard
deviation of the logarithms, with masks and NaN handled as SciPy handles them and every bad
value or unusable sample named by its place in the user's array."""

from __future__ import annotations

import math
from typing import Any, Optional, Tuple

import numpy as np

from . import _checks
from ._groups import SliceNames


def summaries(x: Any, nan_policy: str, axis: Any
              ) -> Tuple[np.ndarray, np.ndarray, np.ndarray, SliceNames]:
    """n, ybar and s of each sample of ``x`` along ``axis`` (all of ``x`` for None), arrays of
    the shape of ``x`` without that axis, and the names of the samples. A sample holding NaN
    under ``nan_policy`` "propagate" has NaN summaries."""
    values, masked, kind = _checks.numeric_array(x, "x", "a numeric array")
    values, masked = np.atleast_1d(values), np.atleast_1d(masked)
    shape = values.shape
    axis = _checks.axis(axis, values.ndim)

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

    # One row per sample, its values along the last axis; the count of rows is given, since
    # reshape cannot infer it when the samples are empty.
    if axis is None:
        out_shape: Tuple[int, ...] = ()
        moved = [values, nan, masked]
        length = values.size
    else:
        moved = [np.moveaxis(a, axis, -1) for a in (values, nan, masked)]
        out_shape = moved[0].shape[:-1]
        length = moved[0].shape[-1]
    samples = math.prod(out_shape)
    rows, row_nan, row_masked = (a.reshape(samples, length) for a in moved)
    names = SliceNames(axis, out_shape)

    propagated = row_nan.any(axis=1) if nan_policy == "propagate" else np.zeros(samples, bool)
    usable = ~row_masked & ~row_nan
    counts = usable.sum(axis=1)
    ybar = np.full(samples, np.nan)
    s = np.full(samples, np.nan)
    for g in range(samples):
        if propagated[g]:
            continue
        name: Optional[str] = names(g)
        where = f" in {name}" if name else ""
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
    return n.reshape(out_shape), ybar.reshape(out_shape), s.reshape(out_shape), names
