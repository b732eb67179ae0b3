"""How numbers and results are written out: in messages, and in the reports that ``str()``
and ``print()`` give of a result, laid out as the R package prints its results."""

from __future__ import annotations

import math
from typing import Any, Callable, List, Optional, Sequence, Tuple

import numpy as np

from . import native

# Significant digits of the numbers in a report, as R prints them (getOption("digits")),
# and of a p-value (R's format.pval at digits - 3).
DIGITS = 7
PVALUE_DIGITS = 4
# A report of more groups than this shows the first and the last half of this many.
REPORT_MAX_GROUPS = 20


def format_number(value: float) -> str:
    """A number as a user typed it: whole numbers without a decimal point."""
    if math.isfinite(value) and value == math.floor(value) and abs(value) < 1e15:
        return str(int(value))
    return repr(float(value))


def format_level(p: float) -> str:
    """A level with enough digits to tell it from 1: near 1, those of its distance from 1,
    so that 1 - 1e-12 shows as 0.999999999999, not 1."""
    digits = 7
    if math.isfinite(p) and 0.5 < p < 1:
        digits = min(17, max(7, math.ceil(-math.log10(1 - p)) + 2))
    return f"{p:.{digits}g}"


def format_power(p: float) -> str:
    """A power with four significant digits, or, near 1, four of its distance from 1, so
    that a power just short of a target near 1 is told from it."""
    digits = 4
    if math.isfinite(p) and 0.5 < p < 1:
        digits = max(4, math.ceil(-math.log10(1 - p)) + 3)
    return f"{p:.{digits}g}"


def format_value(x: float, digits: int = DIGITS) -> str:
    return f"{float(x):.{digits}g}"


def format_pair(low: float, high: float, digits: int = DIGITS) -> str:
    """Two limits as R's format() writes a vector: one number of decimals, enough for each
    to show ``digits`` significant digits, and one width (" 6.516269 13.230518"). Where
    either lies beyond fixed notation's reach (or is NaN), each is written alone."""
    values = (float(low), float(high))
    if all(math.isfinite(v) and 1e-4 <= abs(v) < 1e15 for v in values):
        decimals = 0
        for v in values:
            shown = f"{v:.{digits}g}"
            if "." in shown:
                decimals = max(decimals, len(shown.split(".")[1]))
        cells = [f"{v:.{decimals}f}" for v in values]
    else:
        cells = [format_value(v, digits) for v in values]
    width = max(len(c) for c in cells)
    return " ".join(c.rjust(width) for c in cells)


def format_pvalue(p: float) -> str:
    """'= 0.0006498', or '< 1e-300' for a p-value below what the method resolves."""
    if p == 0:
        return f"< {native.pvalue_floor:g}"
    return f"= {format_value(p, PVALUE_DIGITS)}"


def format_percent(level: float) -> str:
    """A confidence level as a percentage, as R's print.htest writes it: 95 for 0.95."""
    return format_value(100 * level)


def confidence_statement(level: float, alternative: str, method: str,
                         quantity: str = "mean") -> str:
    """What the limits of a result are, in words: '95 percent upper confidence limit for the
    mean', or the kind of two-sided interval; ``quantity`` is what they bound ("95th
    percentile")."""
    percent = format_percent(level)
    if alternative == "less":
        return f"{percent} percent upper confidence limit for the {quantity}"
    if alternative == "greater":
        return f"{percent} percent lower confidence limit for the {quantity}"
    kind = "UMPU (unbiased)" if method == "umpu" else "equal-tailed"
    return f"{percent} percent {kind} confidence interval for the {quantity}"


_HYPOTHESIS = {"less": "less than", "greater": "greater than", "two-sided": "not equal to"}


def _flat(value: Any) -> np.ndarray:
    return np.asarray(value, float).reshape(-1)


def table(header: Sequence[str], rows: Sequence[Sequence[str]]) -> List[str]:
    """Columns right-aligned under their headers, the first (the labels) left-aligned."""
    widths = [max(len(r[j]) for r in [header, *rows]) for j in range(len(header))]

    def line(cells: Sequence[str]) -> str:
        first = cells[0].ljust(widths[0])
        return "  ".join([first] + [c.rjust(w) for c, w in zip(cells[1:], widths[1:])]).rstrip()

    return [line(header)] + [line(r) for r in rows]


def limit_lines(statement: str, alternative: str, low: float, high: float) -> List[str]:
    """The confidence statement of one group with its limit, or its two limits on the line
    below, as R's print.htest writes an interval."""
    if alternative == "less":
        return [f"{statement}: {format_value(high)}"]
    if alternative == "greater":
        return [f"{statement}: {format_value(low)}"]
    return [f"{statement}:", f" {format_pair(low, high)}"]


def limit_columns(alternative: str, low: np.ndarray, high: np.ndarray
                  ) -> List[Tuple[str, np.ndarray]]:
    """The columns of the limits a table of groups shows: the lower, the upper or both."""
    columns: List[Tuple[str, np.ndarray]] = []
    if alternative != "less":
        columns.append(("lower limit", low))
    if alternative != "greater":
        columns.append(("upper limit", high))
    return columns


def shown_groups(count: int) -> List[int]:
    """The groups a report shows, -1 standing for the row of those left out."""
    shown = list(range(count))
    if count > REPORT_MAX_GROUPS:
        half = REPORT_MAX_GROUPS // 2
        shown = shown[:half] + [-1] + shown[-half:]
    return shown


def land_report(result: Any, label: Callable[[int], Optional[str]]) -> str:
    """The report of a LandResult: its method, its summaries, the test against mu with its
    hypothesis, the limits named for what they are, and the estimate. One group reads as
    R prints a land_htest; several give one row each."""
    if result._censored is not None:
        return censored_report(result, label, "mean", confidence_statement(
            result.confidence_level, result.alternative, "equal-tailed"))
    test = result.mu is not None
    method = ("Land's exact test and confidence interval for a lognormal mean" if test
              else "Land's exact confidence interval for a lognormal mean")
    statement = confidence_statement(result.confidence_level, result.alternative,
                                     result.method)
    low, high = (_flat(v) for v in result.confidence_interval())
    n, meanlog, sdlog, estimate, pvalue = (
        _flat(v) for v in (result.n, result.meanlog, result.sdlog, result.estimate,
                           result.pvalue))
    mu = _flat(result.mu) if test else None
    lines = ["", f"     {method}", ""]

    if n.size == 1 and label(0) is None:
        lines.append(f"n = {format_number(n[0])}, meanlog = {format_value(meanlog[0])}, "
                     f"sdlog = {format_value(sdlog[0])}"
                     + (f", p-value {format_pvalue(pvalue[0])}" if test else ""))
        if test:
            lines.append(f"alternative hypothesis: true mean is "
                         f"{_HYPOTHESIS[result.alternative]} {format_value(mu[0])}")
        lines += limit_lines(statement, result.alternative, low[0], high[0])
        lines += [f"mean (minimum-variance unbiased): {format_value(estimate[0])}", ""]
        return "\n".join(lines)

    if test:
        lines.append(f"alternative hypothesis: true mean is {_HYPOTHESIS[result.alternative]} mu")
    lines.append(f"{statement}, {n.size} groups:")
    header = ["", "n", "meanlog", "sdlog", "estimate"]
    limits = limit_columns(result.alternative, low, high)
    header += [name for name, _ in limits]
    if test:
        header += ["mu", "p-value"]
    rows = []
    for i in shown_groups(n.size):
        if i < 0:
            rows.append(["..."] + [""] * (len(header) - 1))
            continue
        row = [label(i) or "", format_number(n[i]), format_value(meanlog[i]),
               format_value(sdlog[i]), format_value(estimate[i])]
        row += [format_value(values[i]) for _, values in limits]
        if test:
            p = pvalue[i]
            row += [format_value(mu[i]), f"< {native.pvalue_floor:g}" if p == 0
                    else format_value(p, PVALUE_DIGITS)]
        rows.append(row)
    lines += table(header, rows)
    lines += ["estimate: the minimum-variance unbiased estimate of the mean", ""]
    return "\n".join(lines)


def power_report(result: Any) -> str:
    """The report of a PowerResult, laid out as R prints a power.htest."""
    rows = [("n", result.n), ("sdlog", result.sdlog), ("ratio", result.ratio),
            ("confidence_level", result.confidence_level), ("power", result.power),
            ("alternative", result.alternative)]
    width = max(len(name) for name, _ in rows)

    def show(value: Any) -> str:
        if isinstance(value, str):
            return value
        return ", ".join(format_value(v) for v in np.atleast_1d(value))

    lines = ["", f"     {result.method}", ""]
    lines += [f"    {name:>{width}} = {show(value)}" for name, value in rows]
    lines += ["", f"NOTE: {result.note}", ""]
    return "\n".join(lines)


# What gave the limits of a sample with non-detects, for the reports, in the core's words, by
# the names the Python functions take ("ros-land" for the core's "ros_land").
_CENSORED_METHODS = {name.replace("_", "-"): text for name, text in
                     zip(native.censored_methods, native.censored_method_descriptions)}


def censored_report(result: Any, label: Callable[[int], Optional[str]], quantity: str,
                    statement: str) -> str:
    """The report of a result of samples with non-detects: the count of non-detects, the
    censored fit, the method of the limits, the limits with their Monte Carlo error, the
    estimate from the fit, and a note that the limits are approximate in the core's words;
    several groups give one row each."""
    call = result._censored
    low, high = (_flat(v) for v in result.confidence_interval())
    low_error, high_error = (_flat(v) for v in result.mc_error)
    n, nondetects, meanlog, sdlog, estimate = (
        _flat(v) for v in (result.n, result.nondetects, result.fit.meanlog, result.fit.sdlog,
                           result.estimate))
    methods = np.asarray(result.limits_method, dtype=object).reshape(-1)
    title = f"Approximate confidence limits for a lognormal {quantity} with non-detects"
    lines = ["", f"     {title}", ""]
    most = int(np.nanmax(2 * nondetects - n)) > 0
    cause = native.status_causes[native.status_names.index(
        "mostly_censored" if most else "censored_approximate")]
    which = {"less": "upper limit", "greater": "lower limit"}.get(result.alternative, "interval")
    bootstrap = f" ({call.opts.replicates} replicates, seed {call.opts.seed})"
    if n.size == 1 and label(0) is None:
        lines += [f"n = {format_number(n[0])}, of which {format_number(nondetects[0])} "
                  "non-detects (below their detection limits)",
                  f"censored maximum likelihood fit: meanlog = {format_value(meanlog[0])}, "
                  f"sdlog = {format_value(sdlog[0])}",
                  f"method: {_CENSORED_METHODS[methods[0]]}"
                  + (bootstrap if methods[0] == "mle-bootstrap" else "")]
        lines += limit_lines(statement, result.alternative, low[0], high[0])
        if methods[0] == "mle-bootstrap":
            errors = [e for e, side in ((low_error[0], "greater"), (high_error[0], "less"))
                      if result.alternative in (side, "two-sided")]
            lines.append("Monte Carlo standard error of the limits: "
                         + ", ".join(format_value(e, 4) for e in errors))
        lines += [f"estimate of the {quantity} (from the fit): {format_value(estimate[0])}",
                  f"NOTE: the {which} {cause}", ""]
        return "\n".join(lines)
    lines.append(f"{statement}, {n.size} groups:")
    limits = limit_columns(result.alternative, low, high)
    header = (["", "n", "non-detects", "method", "meanlog", "sdlog", "estimate"]
              + [name for name, _ in limits])
    rows = []
    for i in shown_groups(n.size):
        if i < 0:
            rows.append(["..."] + [""] * (len(header) - 1))
            continue
        rows.append([label(i) or "", format_number(n[i]), format_number(nondetects[i]),
                     str(methods[i]), format_value(meanlog[i]), format_value(sdlog[i]),
                     format_value(estimate[i])]
                    + [format_value(values[i]) for _, values in limits])
    lines += table(header, rows)
    lines += ["meanlog, sdlog: the censored maximum likelihood fit; estimate: from the fit",
              "mle-bootstrap: " + _CENSORED_METHODS["mle-bootstrap"] + bootstrap,
              "ros-land: " + _CENSORED_METHODS["ros-land"],
              f"NOTE: with non-detects the {which} {cause}", ""]
    return "\n".join(lines)
