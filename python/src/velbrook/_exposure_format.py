"""How the exposure statistics are named and reported: the percentile by its ordinal, the
exceedance fraction by its limit, and the reports that ``print()`` gives of their results
and of EN 689's test, in the R package's words."""

from __future__ import annotations

import math
import textwrap
from typing import Any, Callable, List, Optional

import numpy as np

from . import native
from ._format import (censored_report, confidence_statement, format_number, format_value, limit_columns,
                      limit_lines, shown_groups, table)

# The significant digits of the figures of EN 689's report, as R prints them (digits - 3).
EN689_DIGITS = 4
# The width of the report's sentence of meaning: R wraps it to 0.95 of an 80-column console.
EN689_WIDTH = 75

PERCENTILE_METHOD = "Exact confidence limits for a lognormal percentile"
EXCEEDANCE_METHOD = "Exact confidence limits for a lognormal exceedance fraction"
STATISTICAL_METHOD = "EN 689 statistical test of compliance with the OELV"
PRELIMINARY_METHOD = "EN 689 preliminary test of compliance with the OELV"


def ordinal(percent: float) -> str:
    """A percentage as an ordinal: 95 -> '95th', 1 -> '1st', 99.5 -> '99.5th'. It is rounded to
    12 digits first, so that 100 * (1 - 0.79), 20.999999999999996, is the 21st."""
    percent = float(f"{percent:.12g}")
    text = f"{percent:.7g}"
    if percent != math.floor(percent):
        return text + "th"
    whole = int(percent)
    last = whole % 10
    if whole % 100 in (11, 12, 13) or last not in (1, 2, 3):
        return text + "th"
    return text + ("st", "nd", "rd")[last - 1]


def percentile_name(p: float) -> str:
    """'95th percentile' for p = 0.95."""
    return f"{ordinal(100 * p)} percentile"


def fraction_name(limit: float) -> str:
    """'fraction above 12' for a limit of 12."""
    return f"fraction above {format_value(limit)}"


def _flat(value: Any) -> np.ndarray:
    return np.asarray(value, float).reshape(-1)


def limits_report(result: Any, label: Callable[[int], Optional[str]], method: str,
                  quantity: str, estimate_meaning: str) -> str:
    """The report of a percentile's or an exceedance fraction's result: its method, the
    summaries, the limits named for their side and level and what they bound, and the
    estimate. One group reads as R prints it; several give one row each."""
    statement = confidence_statement(result.confidence_level, result.alternative,
                                     "equal-tailed", quantity)
    if result._censored is not None:
        return censored_report(result, label, quantity, statement)
    low, high = (_flat(v) for v in result.confidence_interval())
    n, meanlog, sdlog, estimate = (_flat(v) for v in (result.n, result.meanlog, result.sdlog,
                                                      result.estimate))
    lines = ["", f"     {method}", ""]
    if n.size == 1 and label(0) is None:
        lines.append(f"n = {format_number(n[0])}, meanlog = {format_value(meanlog[0])}, "
                     f"sdlog = {format_value(sdlog[0])}")
        lines += limit_lines(statement, result.alternative, low[0], high[0])
        lines += [f"estimate of the {quantity}: {format_value(estimate[0])}", ""]
        return "\n".join(lines)
    lines.append(f"{statement}, {n.size} groups:")
    limits = limit_columns(result.alternative, low, high)
    header = ["", "n", "meanlog", "sdlog", "estimate"] + [name for name, _ in limits]
    rows = []
    for i in shown_groups(n.size):
        if i < 0:
            rows.append(["..."] + [""] * (len(header) - 1))
            continue
        rows.append([label(i) or "", format_number(n[i]), format_value(meanlog[i]),
                     format_value(sdlog[i]), format_value(estimate[i])]
                    + [format_value(values[i]) for _, values in limits])
    lines += table(header, rows)
    lines += [f"estimate: {estimate_meaning}", ""]
    return "\n".join(lines)


def _num(x: float) -> str:
    return format_value(x, EN689_DIGITS)


def fraction_text(f: float) -> str:
    """A fraction of the OELV as the standard writes it: 0.1, 0.15, 0.2."""
    return f"{f:g}"


def no_decision_cause(code: int) -> str:
    """Why a sample has no decision: its NaN (the only value outside the domain that the
    checks let through), or what keeps U_T from being computed."""
    if native.status_names[code] == "outside_domain":
        return "the sample holds NaN"
    return f"U_T {native.status_causes[code]}"


def en689_meaning(result: Any) -> str:
    """What a single sample's decision says, in the standard's terms."""
    confidence = format_number(100 * native.en689_confidence)
    decision = result.decision
    if result.method == STATISTICAL_METHOD:
        if decision == "compliance":
            return (f"U_R >= U_T: with at least {confidence} percent confidence, fewer than 5 "
                    "percent of the exposures exceed the OELV.")
        if decision == "non-compliance":
            limit = math.exp(result.meanlog + result.critical_value * result.sdlog)
            return (f"U_R < U_T: compliance with the OELV is not shown at {confidence} percent "
                    f"confidence (the upper tolerance limit of the 95th percentile, "
                    f"{_num(limit)}, exceeds the OELV).")
        return f"There is no decision: {no_decision_cause(result.cause)}."
    fraction = fraction_text(result.fraction)
    if decision == "compliance":
        return f"All {format_number(result.n)} results are below {fraction} x OELV."
    if decision == "non-compliance":
        above = result.above
        places = [place for place, _ in above]
        values = ", ".join(_num(v) for _, v in above)
        if len(above) == 1:
            return f"{places[0]} ({values}) exceeds the OELV."
        return f"{', '.join(places[:-1])} and {places[-1]} ({values}) exceed the OELV."
    return (f"No result exceeds the OELV, but not all are below {fraction} x OELV: the "
            "preliminary test cannot decide; the statistical test needs at least "
            f"{format_number(native.en689_statistical_n)} results.")


def en689_report(result: Any, label: Callable[[int], Optional[str]]) -> str:
    """The report of an EN689Result: the test, the figures that decide, the decision and
    what it means; for several samples one row each."""
    n = _flat(result.n)
    if n.size == 1 and label(0) is None:
        lines = ["", f"     {result.method}", ""]
        if result.method == STATISTICAL_METHOD:
            lines += [f"n = {format_number(result.n)}, OELV = {_num(result.oelv)}, meanlog = "
                      f"{_num(result.meanlog)}, sdlog = {_num(result.sdlog)}",
                      f"U_R = (log(OELV) - meanlog)/sdlog = {_num(result.statistic)}",
                      f"U_T = {_num(result.critical_value)}, the tolerance factor for n = "
                      f"{format_number(result.n)}, 95th percentile, "
                      f"{format_number(100 * native.en689_confidence)} percent confidence"]
        else:
            lines += [f"n = {format_number(result.n)}, OELV = {_num(result.oelv)}, largest "
                      f"result = {_num(result.largest)}",
                      f"the preliminary test for {format_number(result.n)} results: every "
                      f"result below {fraction_text(result.fraction)} x OELV = "
                      f"{_num(result.fraction * result.oelv)}"]
        lines.append(f"decision: {result.decision}")
        lines += textwrap.wrap(en689_meaning(result), EN689_WIDTH) + [""]
        return "\n".join(lines)
    lines = ["", "     EN 689 test of compliance with the OELV", "",
             f"OELV = {_num(result.oelv)}, {n.size} samples:"]
    u_r, u_t, largest = (_flat(v) for v in (result.statistic, result.critical_value,
                                            result.largest))
    decisions = np.asarray(result.decision).reshape(-1)
    header = ["", "n", "decision", "U_R", "U_T", "largest"]
    rows = []
    for i in shown_groups(n.size):
        if i < 0:
            rows.append(["..."] + [""] * (len(header) - 1))
            continue
        rows.append([label(i) or "", format_number(n[i]), str(decisions[i]), _num(u_r[i]),
                     _num(u_t[i]), _num(largest[i])])
    lines += table(header, rows)
    lines += ["U_R and U_T: the statistical test of 6 or more results; fewer take the "
              "preliminary test", ""]
    return "\n".join(lines)
