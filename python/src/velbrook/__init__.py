"""Velbrook: exact inference on the mean of a lognormal distribution by Land's method.

``velbrook.native`` holds every function of the C++ core, vectorised over NumPy arrays;
:func:`land_ci`, :func:`land_ci_summary` and :func:`land_h` are the statistics layer, with
SciPy's conventions. ``concentrations`` is the bundled example of 15 measurements.
"""

from . import native
from ._data import concentrations
from ._stats import ConfidenceInterval, LandResult, land_ci, land_ci_summary, land_h

__version__ = "0.1.0"

__all__ = ["native", "concentrations", "ConfidenceInterval", "LandResult", "land_ci",
           "land_ci_summary", "land_h"]
