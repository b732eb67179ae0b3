"""Signatures of the ufuncs of velbrook.native, with the core's argument names.

``inspect.signature`` cannot read a NumPy ufunc: the ufunc type has no ``__signature__``
and its instances take no attributes, and NumPy names a ufunc's arguments x1, x2, ... in
its docstring. :func:`signature` gives what ``inspect.signature`` would.
"""

from __future__ import annotations

import inspect
from typing import Any, Callable

import numpy as np

from . import native

_P = inspect.Parameter
# The keywords that every ufunc takes, with their defaults.
_UFUNC_KEYWORDS = (("where", True), ("casting", "same_kind"), ("order", "K"), ("dtype", None),
                   ("subok", True), ("signature", None), ("extobj", None))


def signature(function: Callable[..., Any]) -> inspect.Signature:
    """The signature of a function of ``velbrook.native``, or of any other callable.

    Parameters
    ----------
    function : callable
        A ufunc of ``velbrook.native`` (its arguments are named as in the C++ core), one
        of its plain functions, or any callable that ``inspect.signature`` reads.

    Returns
    -------
    inspect.Signature

    Examples
    --------
    >>> import velbrook
    >>> from velbrook import native
    >>> str(velbrook.signature(native.H))
    "(n, s, p, /, out=None, *, where=True, casting='same_kind', order='K', dtype=None, subok=True, signature=None, extobj=None)"
    """
    name = getattr(function, "__name__", None)
    if getattr(native, str(name), None) is function:
        names = [a for a in native._arguments[name].split(", ") if a]
        if not isinstance(function, np.ufunc):
            return inspect.Signature([_P(a, _P.POSITIONAL_ONLY) for a in names])
        params = [_P(a, _P.POSITIONAL_ONLY) for a in names]
        params.append(_P("out", _P.POSITIONAL_OR_KEYWORD, default=None))
        params += [_P(k, _P.KEYWORD_ONLY, default=v) for k, v in _UFUNC_KEYWORDS]
        return inspect.Signature(params)
    return inspect.signature(function)
