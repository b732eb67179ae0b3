"""power_land_test: the plans of the R package's help page give the same n and power, the
test is exact at ratio = 1, the ratio it solves for is the one nearest 1 whose power reaches
the target (and R's, where R is installed), and bad input raises R's messages with Python's
names."""

import math
import os
import subprocess

import numpy as np
import pytest

import velbrook
from conftest import r_library
from velbrook import native

if not hasattr(native, "lognormal_power_less"):  # pragma: no cover
    pytest.skip("the core has no power functions", allow_module_level=True)

# R's power_land_test() on the examples of its help page (stats::integrate, to 1e-8).
R_TOLERANCE = 2e-8
PLANS = [
    (dict(n=10, sdlog=1.0, ratio=0.5), 10, 0.34422686451585305),
    (dict(sdlog=1.0, ratio=0.5, power=0.8), 30, 0.80600971336715832),
    (dict(n=[5, 10, 20], sdlog=1.0, ratio=2.0, alternative="greater"), [5, 10, 20],
     [0.45037206519401096, 0.67517497930382886, 0.89366161498958263]),
    (dict(n=8, sdlog=1.2, ratio=1.0, confidence_level=0.9), 8, 0.099999999904839182),
]


@pytest.mark.parametrize("kwargs, n, power", PLANS)
def test_the_help_pages_plans(kwargs, n, power):
    result = velbrook.power_land_test(**kwargs)
    assert np.asarray(result.n).tolist() == n
    assert np.asarray(result.power) == pytest.approx(power, abs=R_TOLERANCE)
    assert result.sdlog == kwargs["sdlog"] and result.ratio == kwargs["ratio"]
    assert result.alternative == kwargs.get("alternative", "less")
    assert result.method == "Exact power of Land's one-sided test for a lognormal mean"
    assert "sdlog is the standard deviation of the logarithms" in result.note
    if "power" in kwargs:
        assert "n is the smallest sample size whose power reaches 0.8" in result.note
        # The smallest: one fewer falls short.
        below = velbrook.power_land_test(n=n - 1, sdlog=1.0, ratio=0.5).power
        assert below < 0.8 <= result.power
    text = str(result)
    assert "Exact power of Land's one-sided test" in text and "alternative = " in text


@pytest.mark.parametrize("alternative", ["less", "greater"])
def test_the_size_at_ratio_one_is_one_minus_the_confidence_level(alternative):
    for n, sdlog, conf in [(3, 0.3, 0.95), (12, 1.5, 0.9), (60, 0.8, 0.99)]:
        p = velbrook.power_land_test(n=n, sdlog=sdlog, ratio=1.0, confidence_level=conf,
                                     alternative=alternative).power
        assert p == pytest.approx(1 - conf, abs=1e-9)


# The ratio nearest 1 whose power reaches the target: R's power_land_test() on these plans
# (its uniroot to 1e-6 in log(ratio); the first is the R README's 0.2037372).
RATIO_PLANS = [
    (dict(n=10, sdlog=1.0, power=0.8), 0.20373724311685054),
    (dict(n=25, sdlog=0.5, power=0.9, alternative="greater", confidence_level=0.9),
     1.2965808363725864),
    (dict(n=1000, sdlog=0.3, power=0.5), 0.98404118774542915),
    (dict(n=3, sdlog=0.1, power=0.06), 0.99253857338904972),
]
# Both searches stop within 1e-6 of log(ratio); R's integral is good to 1e-8 in the power.
RATIO_TOLERANCE = 2e-6


@pytest.mark.parametrize("kwargs, r_ratio", RATIO_PLANS)
def test_the_solved_ratio_is_the_one_nearest_1_that_reaches_the_power(kwargs, r_ratio):
    result = velbrook.power_land_test(**kwargs)
    target, alternative = kwargs["power"], kwargs.get("alternative", "less")
    level = kwargs.get("confidence_level", 0.95)
    f = native.lognormal_power_less if alternative == "less" else native.lognormal_power_greater
    n, sdlog = kwargs["n"], kwargs["sdlog"]
    assert (result.n, result.sdlog, result.confidence_level) == (n, sdlog, level)
    assert (result.ratio < 1) == (alternative == "less")
    # The power reached is that of the ratio returned, and a ratio 2e-6 nearer 1 in the log
    # falls short: the ratio is the nearest within the search's tolerance.
    assert result.power == f(n, sdlog, result.ratio, level) >= target
    nearer = math.exp(math.log(result.ratio) * (1 - RATIO_TOLERANCE / abs(math.log(result.ratio))))
    assert f(n, sdlog, nearer, level) < target
    assert abs(math.log(result.ratio / r_ratio)) < RATIO_TOLERANCE
    assert result.note.endswith(f"; ratio is the ratio nearest 1 whose power reaches {target}")


def test_a_target_at_the_size_of_the_test_is_met_next_to_1():
    # 0.1 is above 1 - 0.9 = 0.09999999999999998 by its rounding alone: the z test's bound
    # puts the nearest ratio at exactly log(ratio) = 0, where a doubling search would stay.
    result = velbrook.power_land_test(n=10, sdlog=1.0, power=0.1, confidence_level=0.9)
    assert -RATIO_TOLERANCE < math.log(result.ratio) < 0
    assert result.power == native.lognormal_power_less(10, 1.0, result.ratio, 0.9) >= 0.1


@pytest.mark.skipif(r_library() is None, reason="the R package is not installed")
def test_the_solved_ratio_is_rs():
    # R computes the ratios of the plans here and now, through its own integral and search.
    names = {"confidence_level": "conf.level"}
    calls = [", ".join(f"{names.get(k, k)} = {v!r}".replace("'", '"') for k, v in kw.items())
             for kw, _ in RATIO_PLANS]
    script = "suppressPackageStartupMessages(library(Velbrook))\n" + "\n".join(
        f"cat(sprintf('%a', power_land_test({c})$ratio), '\\n')" for c in calls)
    out = subprocess.run(["Rscript", "-e", script], capture_output=True, text=True, check=True,
                         env={**os.environ, "R_LIBS": r_library()}).stdout.split()
    for (kwargs, _), r_value in zip(RATIO_PLANS, out):
        ours = velbrook.power_land_test(**kwargs).ratio
        assert abs(math.log(ours / float.fromhex(r_value))) < RATIO_TOLERANCE, kwargs


BAD = [
    (dict(sdlog=1, ratio=0.5),
     "exactly one of 'n', 'power' and 'ratio' must be None, the one to compute; two are None"),
    (dict(n=10, sdlog=1, ratio=0.5, power=0.8),
     "exactly one of 'n', 'power' and 'ratio' must be None, the one to compute; none is None"),
    (dict(sdlog=1),
     "exactly one of 'n', 'power' and 'ratio' must be None, the one to compute; all three are "
     "None"),
    (dict(n=10, sdlog=1),
     "exactly one of 'n', 'power' and 'ratio' must be None, the one to compute; two are None"),
    (dict(n=2.5, sdlog=1, ratio=0.5), "'n' must be a vector of whole numbers, each at least 3"),
    (dict(n=[10, 2], sdlog=1, ratio=0.5),
     "'n' must be a vector of whole numbers, each at least 3"),
    (dict(n="10", sdlog=1, ratio=0.5), "'n' must be a vector of whole numbers, each at least 3"),
    (dict(n=[], sdlog=1, ratio=0.5), "'n' must be a vector of whole numbers, each at least 3"),
    (dict(n=10, sdlog=-1, ratio=0.5), "'sdlog' must be a single positive finite number"),
    (dict(n=10, ratio=0.5), "'sdlog' must be a single positive finite number"),
    (dict(n=10, sdlog=1, ratio=0), "'ratio' must be a single positive finite number"),
    (dict(n=10, sdlog=1, ratio=math.inf), "'ratio' must be a single positive finite number"),
    (dict(n=10, sdlog=1, ratio=0.5, confidence_level=1),
     "'confidence_level' must be a single number strictly between 0 and 1"),
    (dict(sdlog=1, ratio=0.5, power=1), "'power' must be a single number strictly between 0 and 1"),
    (dict(n=10, sdlog=1, ratio=0.5, alternative="two-sided"),
     "'alternative' must be \"less\" or \"greater\""),
    (dict(sdlog=1, ratio=1.5, power=0.8),
     "'ratio' must be below 1 to compute n for alternative = \"less\": otherwise the power is "
     "at most 1 - confidence_level = 0.05 whatever n is"),
    (dict(sdlog=1, ratio=1, power=0.8, alternative="greater"),
     "'ratio' must be above 1 to compute n for alternative = \"greater\": otherwise the power "
     "is at most 1 - confidence_level = 0.05 whatever n is"),
    # found out of reach at once, from bounds of the power that need no H
    (dict(sdlog=50, ratio=0.5, power=0.8),
     "the target power 0.8 is out of reach: no sample size up to 10000, the largest searched, "
     "reaches it (or the power of one on the way cannot be computed to 1e-10)"),
    (dict(sdlog=1, ratio=0.5, power=0.8, alternative="greater"),
     "'ratio' must be above 1 to compute n for alternative = \"greater\": otherwise the power "
     "is at most 1 - confidence_level = 0.05 whatever n is"),
    # a target the powers, computed to 1e-10, cannot be told from
    (dict(sdlog=1, ratio=0.5, power=1 - 1e-11),
     "'power' = 0.99999999999 is within 1e-10 of 1, closer than the power is computed: no "
     "search can tell whether it is reached"),
    (dict(n=10, sdlog=1, power=1 - 1e-11),
     "'power' = 0.99999999999 is within 1e-10 of 1, closer than the power is computed: no "
     "search can tell whether it is reached"),
    (dict(n=[5, 10], sdlog=1, power=0.8), "'n' must be a single sample size to compute ratio"),
    (dict(n=10, sdlog=1, power=0.04),
     "'power' must be above 1 - confidence_level = 0.05 to compute ratio: the power at "
     "ratio = 1 is already that"),
    (dict(n=10, sdlog=1, power=0.05, confidence_level=0.9),
     "'power' must be above 1 - confidence_level = 0.1 to compute ratio: the power at "
     "ratio = 1 is already that"),
    # out of reach at once: even the z test that knows sigma has power Phi(100 sqrt(3)/100 -
    # 1.645) = 0.5347 at the furthest ratio, e^-100
    (dict(n=3, sdlog=100, power=0.8),
     "the target power 0.8 is out of reach for n = 3: at ratio = 3.720076e-44, the furthest "
     "from 1 searched, the power is at most 0.5347"),
    # the bound allows it, the power at e^-100 falls short
    (dict(n=3, sdlog=50, power=0.6, alternative="less"),
     "the target power 0.6 is out of reach for n = 3: at ratio = 3.720076e-44, the furthest "
     "from 1 searched, the power is only 0.05389"),
]


@pytest.mark.parametrize("kwargs, message", BAD)
def test_bad_input_gives_rs_message_with_pythons_names(kwargs, message):
    with pytest.raises(ValueError) as error:
        velbrook.power_land_test(**kwargs)
    assert str(error.value) == message
