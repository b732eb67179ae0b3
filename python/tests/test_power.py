"""power_land_test: the plans of the R package's help page give the same n and power, the
test is exact at ratio = 1, and bad input raises R's messages with Python's names."""

import math

import numpy as np
import pytest

import velbrook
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


BAD = [
    (dict(sdlog=1, ratio=0.5),
     "exactly one of 'n' and 'power' must be None, the one to compute; both are None"),
    (dict(n=10, sdlog=1, ratio=0.5, power=0.8),
     "exactly one of 'n' and 'power' must be None, the one to compute; neither is None"),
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
]


@pytest.mark.parametrize("kwargs, message", BAD)
def test_bad_input_gives_rs_message_with_pythons_names(kwargs, message):
    with pytest.raises(ValueError) as error:
        velbrook.power_land_test(**kwargs)
    assert str(error.value) == message
