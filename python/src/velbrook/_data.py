"""The bundled example data, the same as the R package's data set ``concentrations``."""

import numpy as np

# 15 concentrations from an environmental monitoring worked example of Land's method,
# read once from the R package's data/concentrations.rda (shortest round-trip decimals).
concentrations = np.array(
    [8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09,
     5.70, 15.57, 6.68, 8.15, 5.56])
concentrations.setflags(write=False)
