"""Argument checks and helpers shared by the statistics layer.

Every check raises ``ValueError`` naming the argument and, for arrays, the first offending
element by its index in the user's array.
"""

from __future__ import annotations

import numbers
import os
import sys
import warnings
from typing import Any, Callable, Mapping, Optional, Sequence, Tuple

import numpy as np

from ._format import format_number

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))


def warn(message: str) -> None:
    """A RuntimeWarning attributed to the first caller outside this package."""
    level = 2  # 1 would be this function
    frame = sys._getframe(1)
    while frame is not None and os.path.dirname(
            os.path.abspath(frame.f_code.co_filename)) == _PACKAGE_DIR:
        frame = frame.f_back
        level += 1
    warnings.warn(message, RuntimeWarning, stacklevel=level)


def is_real_scalar(value: Any) -> bool:
    return isinstance(value, numbers.Real) and not isinstance(value, (bool, np.bool_))


def choice(value: Any, name: str, choices: Sequence[str],
           aliases: Optional[Mapping[str, str]] = None) -> str:
    """One of ``choices``, or the choice that an alias in ``aliases`` stands for."""
    if isinstance(value, str) and aliases and value in aliases:
        return aliases[value]
    if not (isinstance(value, str) and value in choices):
        listed = ", ".join(repr(c) for c in choices[:-1]) + " or " + repr(choices[-1])
        raise ValueError(f"'{name}' must be one of {listed}")
    return value


def confidence_level(value: Any) -> float:
    if not (is_real_scalar(value) and 0 < value < 1):
        raise ValueError("'confidence_level' must be a single number strictly between 0 and 1")
    return float(value)


def index_text(name: str, shape: Tuple[int, ...], flat: int) -> str:
    """``name[i, j]`` for the element at C-order position ``flat`` of an array of ``shape``,
    ``name`` alone for a 0-d array."""
    if not shape:
        return name
    index = np.unravel_index(flat, shape)
    return f"{name}[{', '.join(str(int(i)) for i in index)}]"


def _extension_dtypes(value: Any) -> list:
    """The pandas extension (nullable) dtypes of a Series or DataFrame, if it has any."""
    if not hasattr(value, "to_numpy"):
        return []
    dtypes = getattr(value, "dtypes", None)  # a DataFrame's, one per column
    dtypes = list(dtypes) if dtypes is not None and hasattr(dtypes, "__iter__") else [
        getattr(value, "dtype", None)]
    return [] if all(isinstance(d, np.dtype) for d in dtypes) else dtypes


def nullable_pandas(value: Any) -> bool:
    """Whether ``value`` is a pandas object of nullable numeric dtypes (pd.NA for missing)."""
    dtypes = _extension_dtypes(value)
    return bool(dtypes) and all(getattr(d, "kind", "O") in "iuf" for d in dtypes)


def _pandas_to_numpy(value: Any) -> Any:
    """A pandas object with nullable numeric dtypes as floats, pd.NA as NaN; anything else
    as it is. Booleans and strings are left for the numeric check to refuse."""
    if nullable_pandas(value):
        return value.to_numpy(dtype=float, na_value=np.nan)
    return value


def numeric_array(value: Any, name: str, what: str = "numeric",
                  ) -> Tuple[np.ndarray, np.ndarray, str]:
    """The values of an argument as float64, the mask of its masked elements (all False
    unless it is a masked array) and the kind of its dtype ("i", "u" or "f"). Integers and
    floats only: booleans, strings, None and objects are refused."""
    if np.ma.isMaskedArray(value):
        mask = np.ma.getmaskarray(value)
        raw = np.ma.getdata(value)
    else:
        raw = np.asarray(_pandas_to_numpy(value))
        mask = np.zeros(raw.shape, bool)
    if raw.dtype.kind not in "iuf":
        raise ValueError(f"'{name}' must be {what}")
    return raw.astype(float), mask, raw.dtype.kind


def first_failure(values: np.ndarray, ok: np.ndarray) -> Optional[int]:
    """The C-order position of the first element where ``ok`` is False, or None."""
    bad = np.flatnonzero(~ok)
    return int(bad[0]) if bad.size else None


def elementwise(name: str, values: np.ndarray, ok: Callable[[np.ndarray], np.ndarray],
                what: str) -> None:
    """Raises, naming the first element of ``values`` (NaN aside) for which ``ok`` fails."""
    with np.errstate(invalid="ignore"):
        passed = np.isnan(values) | ok(values)
    i = first_failure(values, passed)
    if i is not None:
        raise ValueError(f"'{name}' must be {what}, but "
                         f"{index_text(name, values.shape, i)} is "
                         f"{format_number(values.reshape(-1)[i])}")
