"""What print() shows of a result: the limits named for what they are, as the R package
prints them (test_stats.py compares the two), one row a group for several, and the repr
kept."""

import numpy as np
import pytest

import velbrook

CONC = velbrook.concentrations


def _lines(result):
    return str(result).split("\n")


def test_the_statement_names_the_limit_or_the_kind_of_interval():
    # The published example's 95% upper limit from the data is 10.95848 (to R's 7 digits);
    # the two-sided limits at (1 + 0.9)/2 = 0.95 are the one-sided lower and upper limits.
    lower95 = velbrook.land_ci(CONC, alternative="greater").confidence_interval().low
    upper95 = velbrook.land_ci(CONC, alternative="less").confidence_interval().high
    cases = [
        ({"alternative": "less"}, ["95 percent upper confidence limit for the mean: 10.95848"]),
        ({"alternative": "greater"},
         [f"95 percent lower confidence limit for the mean: {lower95:.7g}"]),
        ({"confidence_level": 0.9},
         ["90 percent equal-tailed confidence interval for the mean:",
          f"  {lower95:.6f} {upper95:.6f}"]),
        ({"confidence_level": 0.9, "alternative": "two.sided"},
         ["90 percent equal-tailed confidence interval for the mean:",
          f"  {lower95:.6f} {upper95:.6f}"]),
        ({"method": "umpu"}, ["95 percent UMPU (unbiased) confidence interval for the mean:"]),
        # Limits of different widths are padded to one: R prints these, one more space
        # before the narrower.
        ({"confidence_level": 0.99},
         ["99 percent equal-tailed confidence interval for the mean:", "  6.516269 13.230518"]),
        ({"alternative": "less", "confidence_level": 0.999},
         ["99.9 percent upper confidence limit for the mean: "
          f"{velbrook.land_ci(CONC, 0.999, 'less').confidence_interval().high:.7g}"]),
    ]
    for kwargs, want in cases:
        lines = _lines(velbrook.land_ci(CONC, **kwargs))
        assert want[0] in lines, (kwargs, lines)
        at = lines.index(want[0])
        assert lines[at:at + len(want)] == want, kwargs
        assert lines[at + len(want) if len(want) > 1 else at + 1].startswith(
            "mean (minimum-variance unbiased): 8.676454") or kwargs.get("method") == "umpu"
        assert lines[1].strip() == "Land's exact confidence interval for a lognormal mean"
        assert not any("hypothesis" in line for line in lines), kwargs


def test_a_test_against_mu_gives_the_hypothesis_and_the_pvalue():
    cases = [("less", 12, "less than 12"), ("greater", 6, "greater than 6"),
             ("two-sided", 9.5, "not equal to 9.5")]
    for alternative, mu, words in cases:
        res = velbrook.land_ci(CONC, alternative=alternative, mu=mu)
        lines = _lines(res)
        assert lines[1].strip() == "Land's exact test and confidence interval for a lognormal mean"
        assert f"alternative hypothesis: true mean is {words}" in lines
        assert lines[3].endswith(f", p-value = {res.pvalue:.4g}")
    # A p-value below what the method resolves is returned as 0 and shown as a bound.
    with pytest.warns(RuntimeWarning):
        tiny = velbrook.land_ci_summary(40, 0.0, 0.5, alternative="greater", mu=1e-30)
    assert tiny.pvalue == 0 and _lines(tiny)[3].endswith(", p-value < 1e-300")


def test_several_groups_give_one_row_each():
    n, meanlog, sdlog = [10, 25, 40], [1.2, 0.8, 1.0], [0.5, 1.1, 0.7]
    res = velbrook.land_ci_summary(n, meanlog, sdlog, mu=3.0, alternative="less")
    lines = _lines(res)
    assert "95 percent upper confidence limit for the mean, 3 groups:" in lines
    head = lines.index("95 percent upper confidence limit for the mean, 3 groups:") + 1
    assert lines[head].split() == ["n", "meanlog", "sdlog", "estimate", "upper", "limit", "mu",
                                   "p-value"]
    for i in range(3):
        one = velbrook.land_ci_summary(n[i], meanlog[i], sdlog[i], mu=3.0, alternative="less")
        row = lines[head + 1 + i].split()
        assert row[:2] == ["group", f"[{i}]"]
        assert row[2:] == [str(n[i]), f"{meanlog[i]:.7g}", f"{sdlog[i]:.7g}",
                           f"{one.estimate:.7g}", f"{one.confidence_interval().high:.7g}", "3",
                           f"{one.pvalue:.4g}"]
    # Many groups: the first and last ten, with the rest elided.
    many = velbrook.land_ci_summary(np.full(30, 10), 1.0, np.linspace(0.2, 2, 30))
    lines = _lines(many)
    assert sum(line.startswith("group [") for line in lines) == 20
    assert "..." in lines and any(line.startswith("group [29]") for line in lines)
    assert not any(line.startswith("group [10] ") for line in lines)
    # Samples along an axis are named by their slice.
    columns = velbrook.land_ci(np.column_stack([CONC, CONC * 2]), alternative="greater")
    assert any(line.startswith("x[:, 1]") for line in _lines(columns))


def test_the_repr_lists_the_fields():
    res = velbrook.land_ci(CONC, alternative="less")
    assert repr(res).startswith("LandResult(estimate=8.6764537")
    assert "alternative='less'" in repr(res) and str(res) != repr(res)
