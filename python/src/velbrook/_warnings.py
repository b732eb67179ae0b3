"""The warnings of the statistics layer, worded from the statuses that the core returns with
each value and from its one table of causes (``native.status_causes``).

A value that is not the method's answer gets one RuntimeWarning per cause, naming the first
element it concerns; the status ``outside_domain`` is left silent, since the arguments are
checked before the core is called and only a NaN the user gave can reach it.
"""

from __future__ import annotations

import os
import sys
import warnings
from typing import Callable, Optional

import numpy as np

from . import native
from ._format import format_number

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

OK = native.status_names.index("ok")
OUTSIDE_DOMAIN = native.status_names.index("outside_domain")
LEVEL_ROUNDS_TO_ONE = native.status_names.index("level_rounds_to_one")


def warn(message: str) -> None:
    """A RuntimeWarning attributed to the first caller outside this package."""
    level = 2  # 1 would be this function
    frame = sys._getframe(1)
    while frame is not None and os.path.dirname(
            os.path.abspath(frame.f_code.co_filename)) == _PACKAGE_DIR:
        frame = frame.f_back
        level += 1
    warnings.warn(message, RuntimeWarning, stacklevel=level)


def value_word(value: float) -> str:
    """What a value that is not the method's answer is: NaN, inf or 0."""
    if np.isnan(value):
        return "NaN"
    return "inf" if np.isinf(value) else format_number(value)


def warn_statuses(statuses: np.ndarray, values: np.ndarray, subject: str,
                  where: Callable[[int], str], unit: str = "groups") -> None:
    """One warning for each cause among ``statuses`` (codes of ``native.status_names``, of
    the shape of ``values``): "<subject> <where> <cause>; it is NaN", ``where(i)`` telling
    the first element concerned by its C-order position, followed by the count when there
    are several elements."""
    codes = np.asarray(statuses).reshape(-1)
    flat = np.asarray(values, float).reshape(-1)
    for code in np.unique(codes):
        if code in (OK, OUTSIDE_DOMAIN):
            continue
        concerned = np.flatnonzero(codes == code)
        i = int(concerned[0])
        text = (f"{subject} {where(i)} {native.status_causes[code]}; it is "
                f"{value_word(flat[i])}")
        if codes.size > 1:
            text += f" ({concerned.size} of {codes.size} {unit})"
        warn(text)


def describe(names: Callable[[int], Optional[str]], n: np.ndarray, s: np.ndarray,
             i: int) -> str:
    """'for n = 3, sdlog = 1.0', preceded by the group's name when there are several."""
    name = names(i)
    text = f"n = {format_number(n.reshape(-1)[i])}, sdlog = {s.reshape(-1)[i]!r}"
    return f"for {name} ({text})" if name else f"for {text}"
