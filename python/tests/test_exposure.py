"""The exposure statistics: tolerance factors, the percentile's and the exceedance fraction's
limits against 40-digit references (those of the native accuracy tests, made by
tools/reference/noncentral_t.py from the chi-square mixture) and closed forms; EN 689's test
on samples either side of its critical value and the preliminary test's three outcomes; the
reports, the errors and the warnings; and the same numbers as the R package."""

import math
import os
import subprocess
import warnings

import numpy as np
import pytest

import velbrook
from conftest import r_library
from velbrook import native

CONC = velbrook.concentrations

# (n, coverage, confidence, K of the upper limit, K of the lower limit at the same
# confidence): percentile_factor rows of the reference table.
FACTORS = [
    (3, 0.95, 0.95, 7.655900133153337384, 0.6391447454028345041),
    (3, 0.9, 0.99, 13.99540655461016126, -0.07193463694919027759),
    (10, 0.95, 0.95, 2.910963413078166379, 1.017298838392940589),
    (10, 0.99, 0.99, 5.073725348045277517, 1.313705130947711290),
    (100, 0.9, 0.95, 1.526748747850306365, 1.076678748814935464),
    (2000, 0.95, 0.99, 1.726992674471762283, 1.567235518021862526),
    (10, 0.05, 0.95, -1.017298838392940921, -2.910963413078167004),
]
# EN 689's U_T = K(n, 0.95, 0.70) for n = 6 to 30, from the same table.
U_T = [2.186744961285487971, 2.120081577134015047, 2.071696569914650448, 2.034694040380946673,
       2.005306993019088899, 1.981292117934329009, 1.961224241274156339, 1.944151248222369515,
       1.929410933291514427, 1.916527295017930135, 1.905148644947383153, 1.895009025502052353,
       1.885903257906058942, 1.877670289965471347, 1.870181776768774994, 1.863334061740142671,
       1.857042426456876324, 1.851236890014393040, 1.845859088971053720, 1.840859925019046084,
       1.836197767350036842, 1.831837061945851077, 1.827747243556424524, 1.823901875699832987,
       1.820277964446448880]


def test_tolerance_factors_match_their_references():
    n, coverage, conf, upper, _ = (np.array(c) for c in zip(*FACTORS))
    got = velbrook.tolerance_factor(n, coverage, conf)
    # measured within 2.1e-15 of max(1, |K|) natively (doc/accuracy.md)
    assert np.all(np.abs(got - upper) <= 3e-15 * np.maximum(1, np.abs(upper)))
    u_t = velbrook.tolerance_factor(np.arange(6, 31), 0.95, 0.70)
    assert np.all(np.abs(u_t - U_T) <= 3e-15)
    assert type(velbrook.tolerance_factor(10)) is float
    # At coverage 1/2 the noncentrality is 0: Student's t quantile over sqrt(n).
    for n_, q in ((4.5, 0.9), (12, 0.3), (400, 0.999)):
        assert velbrook.tolerance_factor(n_, 0.5, q) == pytest.approx(
            native.students_t_quantile(n_ - 1, q) / math.sqrt(n_), rel=1e-13)


@pytest.mark.parametrize("n, p, conf, upper, lower", FACTORS)
def test_percentile_limits_are_exp_of_the_reference_factors(n, p, conf, upper, lower):
    ybar, s = 1.3, 0.7
    fit = velbrook.percentile_ci_summary(n, ybar, s, p, conf)
    assert fit.confidence_interval() == (0.0, pytest.approx(math.exp(ybar + upper * s), rel=1e-14))
    low = velbrook.percentile_ci_summary(n, ybar, s, p, conf, "greater").confidence_interval()
    assert low == (pytest.approx(math.exp(ybar + lower * s), rel=1e-14), math.inf)
    # The equal-tailed pair at 2 conf - 1 is the two one-sided limits at conf.
    pair = velbrook.percentile_ci_summary(n, ybar, s, p, 2 * conf - 1, "two-sided")
    assert pair.confidence_interval() == pytest.approx((low[0], fit.confidence_interval()[1]),
                                                       rel=1e-14)
    assert fit.estimate == pytest.approx(math.exp(ybar + native.students_t_quantile(1e300, p) * s),
                                         rel=1e-14)


# (n, ybar, s, upper limit at 0.95, lower limit at 0.95) of the fraction above 1: exceedance
# rows of the reference table.
EXCEEDANCE = [
    (3, -1.0, 0.5, 0.4535954430739308959, 1.118705633748142446e-4),
    (6, 0.5, 0.5, 0.9643516411269466422, 0.5486935117304981411),
    (20, -12.0, 2.0, 7.324210376410876842e-6, 1.514030181382887884e-14),
    (100, -0.25, 0.5, 0.3728616633676525940, 0.2503604789737330810),
]


@pytest.mark.parametrize("n, ybar, s, upper, lower", EXCEEDANCE)
def test_exceedance_limits_match_their_references(n, ybar, s, upper, lower):
    # Measured within 3.4e-14 natively; the limit 1 scaled by 7 with the data leaves them.
    fit = velbrook.exceedance_ci_summary(n, ybar, s, limit=1.0)
    assert fit.confidence_interval() == (0.0, pytest.approx(upper, rel=5e-14))
    scaled = velbrook.exceedance_ci_summary(n, ybar + math.log(7), s, limit=7.0,
                                            alternative="greater")
    assert scaled.confidence_interval() == (pytest.approx(lower, rel=1e-12), 1.0)
    assert fit.estimate == pytest.approx(0.5 * math.erfc(-ybar / s / math.sqrt(2)), rel=1e-14)


def test_the_data_and_their_summaries_give_the_same_results():
    y = np.log(CONC)
    m, s = y.mean(), y.std(ddof=1)
    fit = velbrook.percentile_ci(CONC, p=0.9, confidence_level=0.8, alternative="two-sided")
    summary = velbrook.percentile_ci_summary(15, fit.meanlog, fit.sdlog, 0.9, 0.8, "two-sided")
    assert fit.confidence_interval() == summary.confidence_interval()
    assert (fit.meanlog, fit.sdlog) == pytest.approx((m, s), rel=1e-15)
    exc = velbrook.exceedance_ci(CONC, 12)
    assert exc.confidence_interval() == velbrook.exceedance_ci_summary(
        15, exc.meanlog, exc.sdlog, 12).confidence_interval()
    # Another level, recomputed from the same summaries.
    assert exc.confidence_interval(0.9) == velbrook.exceedance_ci(CONC, 12, 0.9).confidence_interval()


# ---------------------------------------------------------------------------------------
# EN 689

def _sample_with(n, ybar, s):
    """n values whose logarithms have mean ybar and standard deviation s to rounding."""
    z = np.array([native.students_t_quantile(1e300, (i + 0.5) / n) for i in range(n)])
    z = (z - z.mean()) / z.std(ddof=1)
    return np.exp(ybar + s * z)


@pytest.mark.parametrize("n, ybar, s", [(6, 0.5, 0.8), (15, -1.0, 1.7), (30, 3.0, 0.3)])
def test_the_statistical_test_decides_compliance_exactly_when_u_r_reaches_u_t(n, ybar, s):
    x = _sample_with(n, ybar, s)
    for offset in (-1e-7, 1e-7):
        oelv = math.exp(ybar + (U_T[n - 6] + offset) * s)
        fit = velbrook.en689_test(x, oelv)
        assert fit.decision == ("compliance" if offset > 0 else "non-compliance")
        assert fit.statistic == pytest.approx(U_T[n - 6] + offset, abs=1e-9)
        assert fit.critical_value == pytest.approx(U_T[n - 6], abs=3e-15)
        assert fit.method == "EN 689 statistical test of compliance with the OELV"
        assert math.isnan(fit.fraction) and fit.n == n


@pytest.mark.parametrize("x, decision", [
    ([0.2, 0.99, 0.5], "compliance"),
    ([0.2, 1.0, 0.5], "more measurements needed"),     # at 0.1 x OELV: not below it
    ([0.2, 10.0, 0.5], "more measurements needed"),    # at the OELV: not above it
    ([0.2, 10.01, 0.5], "non-compliance"),
    ([1.49, 0.1, 0.3, 1.2], "compliance"),
    ([1.5, 0.1, 0.3, 1.2], "more measurements needed"),
    ([1.5, 12.0, 0.3, 11.0], "non-compliance"),
    ([1.99, 0.1, 0.3, 1.2, 1.9], "compliance"),
    ([2.0, 0.1, 0.3, 1.2, 1.9], "more measurements needed"),
    ([2.0, 0.1, 0.3, 1.2, 100.0], "non-compliance"),
    ([0.5, 0.5, 0.5], "compliance"),                   # equal results are no obstacle
])
def test_the_preliminary_tests_three_outcomes(x, decision):
    fit = velbrook.en689_test(x, oelv=10)
    assert fit.decision == decision
    assert fit.method == "EN 689 preliminary test of compliance with the OELV"
    assert fit.fraction == (0.1, 0.15, 0.2)[len(x) - 3] and fit.largest == max(x)
    assert math.isnan(fit.statistic) and math.isnan(fit.critical_value)
    assert fit.above == tuple((f"x[{i}]", v) for i, v in enumerate(x) if v > 10)


def test_en689_reports_the_figures_the_decision_and_its_meaning():
    cases = [
        (velbrook.en689_test(_sample_with(6, 0.5, 0.8), math.exp(0.5 + 2.5 * 0.8)),
         ["U_R = (log(OELV) - meanlog)/sdlog = 2.5",
          "U_T = 2.187, the tolerance factor for n = 6, 95th percentile, 70 percent confidence",
          "decision: compliance",
          "U_R >= U_T: with at least 70 percent confidence, fewer than 5 percent of the "
          "exposures exceed the OELV."]),
        (velbrook.en689_test(_sample_with(6, 0.5, 0.8), math.exp(0.5 + 2 * 0.8)),
         ["decision: non-compliance",
          f"(the upper tolerance limit of the 95th percentile, "
          f"{math.exp(0.5 + U_T[0] * 0.8):.4g}, exceeds the OELV)"]),
        (velbrook.en689_test([0.2, 0.99, 0.5], 10),
         ["n = 3, OELV = 10, largest result = 0.99",
          "the preliminary test for 3 results: every result below 0.1 x OELV = 1",
          "decision: compliance", "All 3 results are below 0.1 x OELV."]),
        (velbrook.en689_test([1.5, 12, 0.3, 11], 10),
         ["decision: non-compliance", "x[1] and x[3] (12, 11) exceed the OELV."]),
        (velbrook.en689_test(np.array([[0.1, 12.0], [0.2, 0.3]]), 10, axis=None),
         ["x[0, 1] (12) exceeds the OELV."]),
        (velbrook.en689_test([2, 0.1, 0.3, 1.2, 1.9], 10),
         ["decision: more measurements needed",
          "the statistical test needs at least 6 results."]),
    ]
    for fit, lines in cases:
        text = " ".join(str(fit).split("\n"))  # the sentence of meaning is wrapped
        for line in lines:
            assert line in text, (line, str(fit))
    several = str(velbrook.en689_test(np.column_stack([CONC[:6], CONC[6:12]]), 30))
    assert "x[:, 0]" in several and "x[:, 1]" in several and "compliance" in several


def test_en689_samples_along_an_axis_with_nan_and_masks():
    data = np.column_stack([CONC[:6], CONC[6:12], [0.2, 0.99, 0.5, np.nan, np.nan, np.nan]])
    fit = velbrook.en689_test(data, 30)
    assert fit.decision[2] == "none"
    assert [native.status_names[c] for c in fit.cause] == ["ok", "ok", "outside_domain"]
    for j in range(2):
        single = velbrook.en689_test(data[:, j], 30)
        assert (single.statistic, single.critical_value) == (fit.statistic[j], fit.critical_value[j])
        assert single.decision == fit.decision[j]
    omitted = velbrook.en689_test(data, 10, nan_policy="omit")
    assert omitted.decision[2] == "compliance" and omitted.n.tolist() == [6, 6, 3]
    masked = velbrook.en689_test(np.ma.masked_invalid(data), 10)
    assert masked.decision.tolist() == omitted.decision.tolist()
    assert "There is no decision: the sample holds NaN." in str(
        velbrook.en689_test([1.0, np.nan, 2.0, 3.0], 10))


# ---------------------------------------------------------------------------------------
# Arrays, reports, errors and warnings

@pytest.mark.parametrize("f, extra", [(velbrook.percentile_ci, {"p": 0.9}),
                                      (velbrook.exceedance_ci, {"limit": 2.0})])
def test_each_slice_along_axis_is_one_sample(f, extra):
    samples = np.array([[0.31, 2.2, 1.7], [0.05, 4.4, 0.9], [3.0, 1.1, 8.0], [2.5, 0.7, 1.3]])
    for axis, count in ((0, 3), (-1, 4)):
        fit = f(samples, **extra, axis=axis, alternative="two-sided")
        assert fit.n.shape == (count,)
        for j in range(count):
            single = f(np.take(samples, j, axis=1 - axis % 2), **extra, alternative="two-sided")
            assert (fit.confidence_interval().low[j], fit.confidence_interval().high[j]) == \
                single.confidence_interval()
            assert fit.estimate[j] == single.estimate
    with_nan = samples.copy()
    with_nan[1, 0] = np.nan
    assert np.isnan(f(with_nan, **extra).confidence_interval().high[0])
    assert f(with_nan, **extra, nan_policy="omit").n[0] == 3


def test_reports_name_the_limit_its_side_level_and_statistic():
    y = np.log(CONC)
    cases = [
        (velbrook.percentile_ci(CONC, p=0.9),
         ["     Exact confidence limits for a lognormal percentile",
          "n = 15, meanlog = 2.076279, sdlog = 0.426224"]),
        (velbrook.percentile_ci(CONC, p=0.5, confidence_level=0.9, alternative="greater"),
         ["90 percent lower confidence limit for the 50th percentile: "
          f"{math.exp(y.mean() + native.students_t_quantile(14, 0.1) / math.sqrt(15) * y.std(ddof=1)):.7g}"]),
        (velbrook.percentile_ci(CONC, p=0.999, alternative="two-sided"),
         ["95 percent equal-tailed confidence interval for the 99.9th percentile:"]),
        (velbrook.percentile_ci(CONC, p=0.01), ["estimate of the 1st percentile: "]),
        (velbrook.percentile_ci(CONC, p=0.02), ["estimate of the 2nd percentile: "]),
        (velbrook.percentile_ci(CONC, p=0.12), ["estimate of the 12th percentile: "]),
        (velbrook.percentile_ci(CONC, p=1 - 0.79), ["estimate of the 21st percentile: "]),
        (velbrook.exceedance_ci_summary(15, 2.0767, 0.4272, limit=12),
         [f"95 percent upper confidence limit for the fraction above 12: {0.33533023787890317:.7g}"]),
        (velbrook.exceedance_ci(CONC, limit=12, alternative="two-sided"),
         ["95 percent equal-tailed confidence interval for the fraction above 12:"]),
        (velbrook.percentile_ci_summary([10, 20], [1.0, 2.0], 0.5),
         ["95 percent upper confidence limit for the 95th percentile, 2 groups:"]),
    ]
    for fit, lines in cases:
        printed = str(fit).split("\n")
        for line in lines:
            assert any(p.startswith(line) for p in printed), (line, printed)


BAD = [
    (velbrook.percentile_ci, (CONC,), {"p": 1}, "'p' must be a single number strictly between 0 and 1"),
    (velbrook.percentile_ci, (CONC,), {"p": 0}, "'p' must be a single number strictly between 0 and 1"),
    (velbrook.percentile_ci, (CONC,), {"p": 95}, "'p' must be a single number strictly between 0 and 1"),
    (velbrook.percentile_ci, (CONC,), {"p": [0.9]}, "'p' must be a single number strictly between 0 and 1"),
    (velbrook.percentile_ci, ([1.0, 2.0],), {}, "'x' must have at least 3 usable values, not 2"),
    (velbrook.percentile_ci, ([1.0, -2.0, 3.0],), {},
     "'x' must contain only positive finite values, but x[1] is -2.0"),
    (velbrook.percentile_ci, (CONC,), {"confidence_level": 1},
     "'confidence_level' must be a single number strictly between 0 and 1"),
    (velbrook.percentile_ci, (CONC,), {"alternative": "upper"},
     "'alternative' must be one of 'two-sided', 'less' or 'greater'"),
    (velbrook.percentile_ci_summary, (2, 1.0, 1.0), {},
     "'n' must be a whole number of at least 3, but n is 2"),
    (velbrook.percentile_ci_summary, (10, 1.0, 0.0), {},
     "'sdlog' must be a positive finite number, but sdlog is 0"),
    (velbrook.exceedance_ci, (CONC, 0), {},
     "'limit' must be a single positive finite number, on the scale of the data"),
    (velbrook.exceedance_ci, (CONC, -3), {},
     "'limit' must be a single positive finite number, on the scale of the data"),
    (velbrook.exceedance_ci, (CONC, np.nan), {},
     "'limit' must be a single positive finite number, on the scale of the data"),
    (velbrook.exceedance_ci, (CONC,), {},
     "'limit' is missing: give the exposure limit, on the scale of the data"),
    (velbrook.exceedance_ci, ([1.0, 2.0], 3), {}, "'x' must have at least 3 usable values, not 2"),
    (velbrook.exceedance_ci_summary, (10, 1.0, 0.5), {},
     "'limit' is missing: give the exposure limit, on the scale of the data"),
    (velbrook.exceedance_ci_summary, (10, math.inf, 0.5, 3), {},
     "'meanlog' must be a finite number, but meanlog is inf"),
    (velbrook.exceedance_ci, ([3.0] * 5, 3), {},
     "'x' has all values equal: the standard deviation of its logarithms is 0"),
    (velbrook.tolerance_factor, (2,), {}, "'n' must be finite and at least 3"),
    (velbrook.tolerance_factor, (10, 1), {}, "'coverage' must lie strictly between 0 and 1"),
    (velbrook.tolerance_factor, (10, 0.9, 0), {},
     "'confidence_level' must lie strictly between 0 and 1"),
    (velbrook.tolerance_factor, ("10",), {}, "'n' must be numeric"),
    (velbrook.tolerance_factor, ([5, 6], [0.9, 0.95, 0.99]), {},
     "'n', 'coverage' and 'confidence_level' cannot be broadcast to one shape"),
    (velbrook.en689_test, ([1.0, 2.0], 10), {}, "'x' must have at least 3 usable values, not 2"),
    (velbrook.en689_test, ([1.0, 2.0, 3.0],), {},
     "'oelv' is missing: give the occupational exposure limit value, on the scale of x"),
    (velbrook.en689_test, ([1.0, 2.0, 3.0], np.nan), {},
     "'oelv' must be a single positive finite number, the occupational exposure limit value"),
    (velbrook.en689_test, ([1.0, 2.0, 3.0], 0), {},
     "'oelv' must be a single positive finite number, the occupational exposure limit value"),
    (velbrook.en689_test, ([1.0, 2.0, 3.0], [5, 6]), {},
     "'oelv' must be a single positive finite number, the occupational exposure limit value"),
    (velbrook.en689_test, ([1.0, 0.0, 2.0, 3.0], 5), {},
     "'x' must contain only positive finite values, but x[1] is 0.0"),
    (velbrook.en689_test, ([2.0] * 6, 5), {},
     "'x' has all values equal: the standard deviation of its logarithms is 0"),
    (velbrook.en689_test, ([1.0, np.nan, 2.0, 3.0], 5), {"nan_policy": "raise"},
     "'x' contains NaN at x[1]; use nan_policy='omit' to drop NaN or 'propagate' to give NaN "
     "results"),
]


@pytest.mark.parametrize("f, args, kwargs, message", BAD)
def test_bad_input_is_a_value_error_naming_the_argument(f, args, kwargs, message):
    with pytest.raises(ValueError) as error:
        f(*args, **kwargs)
    assert str(error.value) == message


def test_a_value_the_method_cannot_give_is_flagged_with_its_cause():
    cause = native.status_causes
    code = {name: i for i, name in enumerate(native.status_names)}
    with pytest.warns(RuntimeWarning) as record:
        k = velbrook.tolerance_factor([10, 1e10], 0.95, 0.95)
    assert [str(w.message) for w in record] == [
        "the tolerance factor for n = 10000000000, coverage = 0.95, confidence_level = 0.95 "
        f"{cause[code['noncentral_t_unresolved']]}; it is NaN (1 of 2 values)"]
    assert np.isfinite(k[0]) and np.isnan(k[1])
    with pytest.warns(RuntimeWarning) as record:
        fit = velbrook.percentile_ci_summary(10, 0.0, 1.0, confidence_level=1e-320)
    assert [str(w.message) for w in record] == [
        "the upper limit of the 95th percentile at level 9.999889e-321 for n = 10, sdlog = 1.0 "
        f"{cause[code['level_below_tail_floor']]}; it is NaN"]
    assert math.isnan(fit.confidence_interval().high)
    with pytest.warns(RuntimeWarning) as record:
        velbrook.exceedance_ci_summary(10, 0.0, 1.0, limit=1e100)
    assert [str(w.message) for w in record] == [
        f"the upper limit of the fraction above 1e+100 at level 0.95 for n = 10, sdlog = 1.0 "
        f"{cause[code['underflow']]}; it is 0",
        f"the estimate of the fraction above 1e+100 for n = 10, sdlog = 1.0 "
        f"{cause[code['underflow']]}; it is 0"]
    # An ordinary call warns of nothing.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert velbrook.en689_test(np.exp(np.linspace(-1, 1, 7)), 10).decision == "compliance"
        velbrook.percentile_ci(CONC, alternative="two-sided")
        velbrook.exceedance_ci(CONC, 12, alternative="two-sided")
        velbrook.tolerance_factor(np.array([3.0, np.nan]))


# ---------------------------------------------------------------------------------------
# The same numbers as the R package, where it is installed with its exposure statistics.

def _r(script):
    return subprocess.run(["Rscript", "-e", script], capture_output=True, text=True, check=True,
                          env={**os.environ, "R_LIBS": r_library()}).stdout


def _r_has_exposure():
    if r_library() is None:
        return False
    return _r("cat(exists('en689_test', envir = asNamespace('Velbrook')))").strip() == "TRUE"


@pytest.mark.skipif(not _r_has_exposure(), reason="the R package with its exposure "
                                                  "statistics is not installed")
def test_agrees_with_r():
    # R computes the noncentral t by its own mixture integral, the core by another; each holds
    # its tails to 1e-12 of themselves or better, and their limits agree within a few ulps
    # (2e-15 measured, n up to 5000), so 1e-12 leaves room only for a real disagreement.
    script = r"""
      suppressPackageStartupMessages(library(Velbrook))
      k <- tolerance_factor(c(3, 6, 15, 30, 200, 2000), c(0.9, 0.95, 0.95, 0.99, 0.95, 0.99),
                            c(0.95, 0.7, 0.9, 0.99, 0.7, 0.999))
      p <- c(percentile_ci(concentrations)$conf.int[2],
             percentile_ci(concentrations, p = 0.9, conf.level = 0.8, alternative = "two.sided")$conf.int,
             percentile_ci_summary(8, 1, 2, p = 0.99, alternative = "greater")$conf.int[1],
             percentile_ci_summary(5000, 0.3, 1.7, p = 0.999)$conf.int[2])
      e <- c(exceedance_ci(concentrations, 12)$conf.int[2],
             exceedance_ci(concentrations, 20, conf.level = 0.7, alternative = "two.sided")$conf.int,
             exceedance_ci_summary(6, -1.6, 0.8, limit = 1, alternative = "greater")$conf.int[1],
             exceedance_ci_summary(2000, 0, 1, limit = exp(2.5), alternative = "two.sided")$conf.int)
      # A level below either tail floor: neither resolves it.
      unresolved <- suppressWarnings(percentile_ci_summary(10, 0, 1, conf.level = 1e-320))
      cat(is.na(unresolved$conf.int[2]), "\n")
      tests <- list(en689_test(concentrations, 30), en689_test(concentrations, 15),
                    en689_test(c(0.2, 0.99, 0.5), 10), en689_test(c(1.5, 12, 0.3, 11), 10),
                    en689_test(c(2, 0.1, 0.3, 1.2, 1.9), 10))
      u <- unlist(lapply(tests[1:2], function(t) c(t$statistic, t$critical.value)))
      cat(sprintf("%a", c(k, p, e, u)), sep = "\n")
      cat(vapply(tests, function(t) t$decision, ""), sep = "\n")
    """
    out = _r(script).strip().split("\n")
    assert out[0].strip() == "TRUE"
    values = [float.fromhex(v) for v in out[1:-5]]
    ours = list(velbrook.tolerance_factor([3, 6, 15, 30, 200, 2000],
                                          [0.9, 0.95, 0.95, 0.99, 0.95, 0.99],
                                          [0.95, 0.7, 0.9, 0.99, 0.7, 0.999]))
    ours += [velbrook.percentile_ci(CONC).confidence_interval().high,
             *velbrook.percentile_ci(CONC, 0.9, 0.8, "two-sided").confidence_interval(),
             velbrook.percentile_ci_summary(8, 1, 2, 0.99, alternative="greater")
             .confidence_interval().low,
             velbrook.percentile_ci_summary(5000, 0.3, 1.7, 0.999).confidence_interval().high]
    ours += [velbrook.exceedance_ci(CONC, 12).confidence_interval().high,
             *velbrook.exceedance_ci(CONC, 20, 0.7, "two-sided").confidence_interval(),
             velbrook.exceedance_ci_summary(6, -1.6, 0.8, limit=1, alternative="greater")
             .confidence_interval().low,
             *velbrook.exceedance_ci_summary(2000, 0, 1, limit=math.exp(2.5),
                                             alternative="two-sided").confidence_interval()]
    tests = [velbrook.en689_test(CONC, 30), velbrook.en689_test(CONC, 15),
             velbrook.en689_test([0.2, 0.99, 0.5], 10), velbrook.en689_test([1.5, 12, 0.3, 11], 10),
             velbrook.en689_test([2, 0.1, 0.3, 1.2, 1.9], 10)]
    for t in tests[:2]:
        ours += [t.statistic, t.critical_value]
    assert ours == pytest.approx(values, rel=1e-12)
    assert [t.decision for t in tests] == out[-5:]
    with pytest.warns(RuntimeWarning):
        unresolved = velbrook.percentile_ci_summary(10, 0, 1, confidence_level=1e-320)
    assert math.isnan(unresolved.confidence_interval().high)
    # What R prints of the same results: their statements, word for word.
    printed = _r(r"""
      suppressPackageStartupMessages(library(Velbrook))
      print(percentile_ci(concentrations, p = 0.9)); print(exceedance_ci(concentrations, 12))
      print(en689_test(concentrations, 30)); print(en689_test(c(1.5, 12, 0.3, 11), 10))
    """).split("\n")
    python = "\n".join(str(r) for r in (velbrook.percentile_ci(CONC, p=0.9),
                                        velbrook.exceedance_ci(CONC, 12), tests[0],
                                        tests[3])).split("\n")
    for line in printed:
        if " percent upper confidence limit" in line or line.startswith(("U_R =", "U_T =",
                                                                           "decision:")):
            assert line in python, line
