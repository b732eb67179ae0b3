"""Velbrook: exact inference on the mean of a lognormal distribution by Land's method.

``velbrook.native`` holds every function of the C++ core as a NumPy ufunc;
:func:`land_ci`, :func:`land_ci_summary`, :func:`land_h` and :func:`power_land_test` are
the statistics layer, with SciPy's conventions. ``concentrations`` is the bundled example
of 15 measurements.
"""

from . import native
from ._data import concentrations
from ._power import PowerResult, power_land_test
from ._signature import signature
from ._results import ConfidenceInterval, LandResult
from ._stats import land_ci, land_ci_summary, land_h
from ._version import version as __version__

__all__ = ["__version__", "native", "concentrations", "signature", "ConfidenceInterval", "LandResult",
           "PowerResult", "land_ci", "land_ci_summary", "land_h", "power_land_test"]
