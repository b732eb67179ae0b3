"""From raw data to the summaries of each sample: the sample size, and the mean and standard
deviation of the logarithms, with masks and NaN handled as SciPy handles them and every bad
value or unusable sample named by its place in the user's array."""

from __future__ import annotations

import math
from typing import Any, NamedTuple, Optional, Tuple

import numpy as np

from . import _checks
from ._groups import SliceNames


class Samples(NamedTuple):
    """The usable values of each sample of ``x`` along an axis, one row a sample: ``rows`` and
    ``usable`` (samples by values), whether each sample holds a NaN that propagates, the
    shape of the samples (``x``'s without the axis) and their names."""

    rows: np.ndarray
    usable: np.ndarray
    propagated: np.ndarray
    shape: Tuple[int, ...]
    names: SliceNames
    source_shape: Tuple[int, ...]  # that of x

    def place(self, j: int) -> str:
        """Where value j of a single sample (x one-dimensional, or all of x) lies in x, as
        "x[4]" or "x[1, 2]"."""
        return _checks.index_text("x", self.source_shape, j)

    def values(self, g: int) -> np.ndarray:
        """The usable values of sample g, at least 3 of them (or an error naming it)."""
        count = int(self.usable[g].sum())
        if count < 3:
            raise ValueError(f"'x' must have at least 3 usable values{self.where(g)}, not {count}")
        return self.rows[g][self.usable[g]]

    def where(self, g: int) -> str:
        name: Optional[str] = self.names(g)
        return f" in {name}" if name else ""


def samples(x: Any, nan_policy: str, axis: Any) -> Samples:
    """The samples of ``x`` along ``axis`` (all of ``x`` for None), every bad value named by
    its place in ``x``."""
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
    count = math.prod(out_shape)
    rows, row_nan, row_masked = (a.reshape(count, length) for a in moved)
    propagated = row_nan.any(axis=1) if nan_policy == "propagate" else np.zeros(count, bool)
    return Samples(rows, ~row_masked & ~row_nan, propagated, out_shape,
                   SliceNames(axis, out_shape), shape)


def log_summary(y: np.ndarray) -> Tuple[float, float]:
    """The mean and standard deviation of some logarithms, each sum exact before its one
    rounding."""
    m = math.fsum(y) / y.size
    return m, math.sqrt(math.fsum((y - m) ** 2) / (y.size - 1))


def spread(y: np.ndarray, sd: float, where: str) -> None:
    """Raises where the logarithms have no spread."""
    if np.all(y == y[0]) or not sd > 0:
        raise ValueError("'x' has all values equal: the standard deviation of its "
                         f"logarithms is 0{where}")


def summaries(x: Any, nan_policy: str, axis: Any
              ) -> Tuple[np.ndarray, np.ndarray, np.ndarray, SliceNames]:
    """n, ybar and s of each sample of ``x`` along ``axis`` (all of ``x`` for None), arrays of
    the shape of ``x`` without that axis, and the names of the samples. A sample holding NaN
    under ``nan_policy`` "propagate" has NaN summaries."""
    found = samples(x, nan_policy, axis)
    count = found.rows.shape[0]
    ybar = np.full(count, np.nan)
    s = np.full(count, np.nan)
    for g in range(count):
        if found.propagated[g]:
            continue
        y = np.log(found.values(g))
        m, sd = log_summary(y)
        spread(y, sd, found.where(g))
        ybar[g], s[g] = m, sd
    n = np.where(found.propagated, np.nan, found.usable.sum(axis=1)).astype(float)
    shape = found.shape
    return n.reshape(shape), ybar.reshape(shape), s.reshape(shape), found.names
