"""Velbrook: exact inference on the mean of a lognormal distribution by Land's method.

``velbrook.native`` holds every function of the C++ core as a NumPy ufunc;
:func:`land_ci`, :func:`land_ci_summary`, :func:`land_h` and :func:`power_land_test` are
the statistics layer, with SciPy's conventions, and beside the mean the exposure statistics:
:func:`tolerance_factor`, :func:`percentile_ci`, :func:`exceedance_ci` (each with a
``_summary`` form but the first) and :func:`en689_test`. ``concentrations`` is the bundled example
of 15 measurements.
"""

from . import native
from ._data import concentrations
from ._exposure import (en689_test, exceedance_ci, exceedance_ci_summary, percentile_ci,
                        percentile_ci_summary, tolerance_factor)
from ._exposure_results import EN689Result, ExceedanceResult, PercentileResult
from ._power import PowerResult, power_land_test
from ._signature import signature
from ._results import ConfidenceInterval, LandResult
from ._stats import land_ci, land_ci_summary, land_h
from ._version import version as __version__

__all__ = ["__version__", "native", "concentrations", "signature", "ConfidenceInterval", "LandResult",
           "PowerResult", "land_ci", "land_ci_summary", "land_h", "power_land_test",
           "tolerance_factor", "percentile_ci", "percentile_ci_summary", "exceedance_ci",
           "exceedance_ci_summary", "en689_test", "PercentileResult", "ExceedanceResult",
           "EN689Result"]
