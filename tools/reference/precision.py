"""The working precision of every row kind but the power (which keeps its own, see power),
and the digits the table is written with. The driver raises WORK_DIGITS to VERIFY_DIGITS
for its check of the table, so the families read it from here when they compute.
"""

WORK_DIGITS = 40
OUT_DIGITS = 25
VERIFY_DIGITS = 60
