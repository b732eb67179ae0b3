"""How the groups of a call relate to the user's arrays: the name of each group in messages
and reports, and the form in which the values of the groups go back to the user.

These are plain objects, not closures, so that a result holding them pickles: a process
pool or a dask cluster can return one.
"""

from __future__ import annotations

import dataclasses
from typing import Any, Optional, Sequence, Tuple

import numpy as np

from ._checks import index_text


@dataclasses.dataclass(frozen=True)
class GroupNames:
    """Summaries broadcast to ``shape``: the group at C-order position i is "group [i, j]",
    and a single group has no name."""

    shape: Tuple[int, ...]

    def __call__(self, i: int) -> Optional[str]:
        return None if self.shape == () else "group " + index_text("", self.shape, i)


@dataclasses.dataclass(frozen=True)
class SliceNames:
    """Samples along ``axis`` of ``x``, the others spanning ``shape``: the sample at C-order
    position g of ``shape`` is the slice "x[g0, :, g1]", or "x" for ``axis`` None; a single
    sample (``axis`` None or ``x`` one-dimensional) has no name."""

    axis: Optional[int]
    shape: Tuple[int, ...]

    def slice_text(self, g: int) -> str:
        if self.axis is None:
            return "x"
        index = [str(int(i)) for i in np.unravel_index(g, self.shape)] if self.shape else []
        index.insert(self.axis, ":")
        return f"x[{', '.join(index)}]"

    def __call__(self, g: int) -> Optional[str]:
        return None if self.axis is None or self.shape == () else self.slice_text(g)


@dataclasses.dataclass(frozen=True)
class Form:
    """The form of the values of the groups: a float for a single group; otherwise an array
    of the groups' shape, put into ``template`` (a pandas Series or an xarray DataArray of
    that shape, whose index or coordinates it keeps) when the groups came as one, and named
    for the field it holds."""

    scalar: bool
    template: Any = None

    def __call__(self, values: np.ndarray, name: str) -> Any:
        if self.scalar:
            return float(values)
        t = self.template
        if t is None:
            return values
        if hasattr(t, "dims"):  # xarray
            return t.copy(data=values).rename(name)
        return type(t)(values, index=t.index, name=name)


def form_of(originals: Sequence[Any], shape: Tuple[int, ...]) -> Form:
    """The form for groups of ``shape`` given as ``originals``: the first of them that is a
    pandas Series or an xarray DataArray of that shape serves as the template (the argument's
    own name, "count" after a groupby, would say nothing of an estimate, so each field is
    named anew)."""
    for value in originals:
        module = type(value).__module__.split(".")[0]
        if module not in ("pandas", "xarray") or np.shape(value) != shape:
            continue
        if module == "xarray" and hasattr(value, "copy") and hasattr(value, "dims"):
            return Form(False, value)
        if module == "pandas" and hasattr(value, "index") and np.ndim(value) == 1:
            return Form(False, value)
    return Form(shape == ())
