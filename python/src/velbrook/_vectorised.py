"""Functions of numbers that broadcast like the ufuncs they call (land_h, tolerance_factor):
the arguments checked element by element, passed on in a form that keeps dask arrays lazy and
pandas and xarray objects labelled, and each NaN that the user did not give warned of with
its cause."""

from __future__ import annotations

from typing import Any, Callable, List, NamedTuple, Sequence, Tuple

import numpy as np

from . import _checks

# An argument: its name, its value, the test of each element and what the test asks
# ("be finite and at least 3", "lie strictly between 0 and 1").
Argument = Tuple[str, Any, Callable[[np.ndarray], np.ndarray], str]


class Prepared(NamedTuple):
    """The arguments checked: as float arrays, their masks, their broadcast shape, and as
    they go to the ufunc."""

    arrays: List[np.ndarray]
    masks: List[np.ndarray]
    shape: Tuple[int, ...]
    args: List[Any]


def _as_passed(value: Any, array: np.ndarray) -> Any:
    """Arrays that dispatch the ufunc themselves (dask, pandas, xarray, masked arrays) are
    passed as they are, a pandas Series with a nullable dtype as floats with NaN; anything
    else as the checked floats."""
    if not hasattr(value, "__array_ufunc__") or type(value) is np.ndarray or isinstance(
            value, np.generic):
        return array
    if _checks.nullable_pandas(value) and np.ndim(value) == 1:
        return type(value)(array, index=value.index, name=value.name)
    return value


def prepare(arguments: Sequence[Argument]) -> Prepared:
    """Each argument numeric and, where not NaN or masked, passing its test; all of them
    broadcast to one shape. A ValueError names the first that is not."""
    arrays, masks = [], []
    for name, value, ok, what in arguments:
        a, masked, _ = _checks.numeric_array(value, name)
        with np.errstate(invalid="ignore"):
            if np.any(~np.isnan(a) & ~masked & ~ok(a)):
                raise ValueError(f"'{name}' must {what}")
        arrays.append(a)
        masks.append(masked)
    try:
        shape = np.broadcast_shapes(*(a.shape for a in arrays))
    except ValueError:
        names = [f"'{name}'" for name, _, _, _ in arguments]
        raise ValueError(f"{', '.join(names[:-1])} and {names[-1]} cannot be broadcast to "
                         "one shape") from None
    args = [_as_passed(value, a) for (_, value, _, _), a in zip(arguments, arrays)]
    return Prepared(arrays, masks, shape, args)


def is_lazy(value: Any) -> bool:
    graph = getattr(value, "__dask_graph__", None)
    return callable(graph) and graph() is not None


def finish(out: Any, prepared: Prepared,
           warn: Callable[[np.ndarray, List[np.ndarray], np.ndarray], None]) -> Any:
    """The ufunc's result as the user gets it: a float for scalar arguments, otherwise as the
    ufunc gave it (lazy values are not computed). ``warn(unreached, arrays, values)`` is
    called where some NaN came from arguments that were neither NaN nor masked, with the mask
    of those elements, the arguments broadcast and the values as floats."""
    if is_lazy(out):
        return out
    values = np.asarray(out, float)
    shape = prepared.shape
    arrays = [np.broadcast_to(a, shape) for a in prepared.arrays]
    masked = np.logical_or.reduce([np.broadcast_to(m, shape) for m in prepared.masks])
    given_nan = np.logical_or.reduce([np.isnan(a) for a in arrays])
    unreached = np.isnan(values) & ~(given_nan | masked)
    if unreached.any():
        warn(unreached, arrays, values)
    if shape == () and isinstance(out, (float, np.floating)):
        return float(out)
    return out
