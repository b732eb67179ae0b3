"""Argument checks of the statistics layer.

Every check raises ``ValueError`` naming the argument and, for arrays, the first offending
element by its index in the user's array.
"""

from __future__ import annotations

import numbers
from typing import Any, Callable, Mapping, Optional, Sequence, Tuple

import numpy as np

from ._format import format_number

ALTERNATIVES = ("two-sided", "less", "greater")
# R's spelling, taken for SciPy's.
ALTERNATIVE_ALIASES = {"two.sided": "two-sided"}
METHODS = ("equal-tailed", "umpu")
NAN_POLICIES = ("propagate", "omit", "raise")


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


def options(level: Any, alternative: Any, method: Any) -> Tuple[float, str, str]:
    """The confidence level, the alternative (in SciPy's spelling) and the method of a
    limit."""
    level = confidence_level(level)
    alternative = choice(alternative, "alternative", ALTERNATIVES, ALTERNATIVE_ALIASES)
    method = choice(method, "method", METHODS)
    if method == "umpu" and alternative != "two-sided":
        raise ValueError("'method' 'umpu' is a two-sided interval: use alternative='two-sided'")
    return level, alternative, method


def means(mu: Any) -> Optional[np.ndarray]:
    """The hypothesised means as floats (NaN allowed), or None."""
    if mu is None:
        return None
    values, _, _ = numeric_array(mu, "mu", "None or a positive finite number")
    elementwise("mu", values, lambda v: (v > 0) & np.isfinite(v),
                "None or a positive finite number")
    return values


def axis(value: Any, ndim: int) -> Optional[int]:
    """The axis as a number from 0 to ndim - 1 (a negative one counts from the end), or
    None."""
    if value is None:
        return None
    if not (isinstance(value, (int, np.integer)) and not isinstance(value, (bool, np.bool_))
            and -ndim <= value < ndim):
        raise ValueError(f"'axis' must be None or an integer from {-ndim} to {ndim - 1}")
    return int(value) % ndim


def summaries(n: Any, meanlog: Any, sdlog: Any, mu: Any
              ) -> Tuple[np.ndarray, np.ndarray, np.ndarray, Optional[np.ndarray]]:
    """The summaries and the means (None when not given) as float arrays broadcast to one
    shape."""
    n_a, _, _ = numeric_array(n, "n", "a whole number of at least 3")
    ybar, _, _ = numeric_array(meanlog, "meanlog", "a finite number")
    s, _, _ = numeric_array(sdlog, "sdlog", "a positive finite number")
    elementwise("n", n_a, lambda v: np.isfinite(v) & (v >= 3) & (v == np.floor(v)),
                "a whole number of at least 3")
    elementwise("meanlog", ybar, np.isfinite, "a finite number")
    elementwise("sdlog", s, lambda v: np.isfinite(v) & (v > 0), "a positive finite number")
    mu_a = means(mu)
    arrays = [("n", n_a), ("meanlog", ybar), ("sdlog", s)] + (
        [("mu", mu_a)] if mu_a is not None else [])
    try:
        shape = np.broadcast_shapes(*(a.shape for _, a in arrays))
    except ValueError:
        names = [f"'{name}' {a.shape}" for name, a in arrays]
        raise ValueError("the arguments cannot be broadcast to one shape: "
                         + ", ".join(names)) from None
    n_a, ybar, s = (np.broadcast_to(a, shape) for a in (n_a, ybar, s))
    return n_a, ybar, s, None if mu_a is None else np.broadcast_to(mu_a, shape)
