"""Samples with non-detects: the censored fit against survival::survreg, robust ROS against
the example worked by hand in doc/non-detects.md, complete samples bit for bit as without
``censored``, the bootstrap's seed and replicates, the warnings in the core's words, the
errors naming their argument, masks and NaN, and results that pickle."""

import math
import os
import pickle
import re
import warnings

import numpy as np
import pytest

import velbrook
from conftest import DEF_FILE
from velbrook import native

CONC = velbrook.concentrations
# The worked example: limits 1, 3 and 10 (the last above every detected value) and a
# detected value, 0.7, below the lowest.
WORKED_X = [1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10]
WORKED_ND = [True, True, False, False, True, False, False, False, False, True]
# ROS of it by hand (doc/non-detects.md): the plotting positions, and the mean and standard
# deviation of the completed logs.
WORKED_POSITIONS = [2 / 15, 4 / 15, 1 / 5, 22 / 45, 1 / 3, 26 / 45, 3 / 4, 5 / 6, 11 / 12, 1 / 2]
WORKED_IMPUTED = [0.488064, 0.843925, 1.047133, 1.698179]
WORKED_MEANLOG, WORKED_SDLOG = 0.550572213783591, 0.906938310580542


def quiet(f, *args, **kwargs):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        return f(*args, **kwargs)


def bits(value):
    return np.asarray(value, float).tobytes()


# survreg(Surv(log(x), !censored, type = "left") ~ 1, dist = "gaussian") at
# rel.tolerance = 1e-14 (survival 3.5-3): mu and sigma.
SURVREG = [
    (WORKED_X, WORKED_ND, 0.49886683954050526, 1.0010601977001019),
    ([0.2, 0.2, 0.35, 0.2, 0.51, 0.2, 0.27, 1.9, 0.2, 0.73, 0.44, 3.1],
     [1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0], -1.281217530853026, 1.3756203752297953),
    ([1200, 850, 3100, 2000, 640, 5200, 500, 990], [1, 0, 0, 1, 0, 0, 1, 0],
     6.8830204393953442, 0.97529241355470797),
]


@pytest.mark.parametrize("x, nd, mu, sigma", SURVREG)
def test_the_fit_is_survregs_and_its_estimates_follow_from_it(x, nd, mu, sigma):
    for f, kwargs, estimate in (
            (velbrook.land_ci, {}, math.exp(mu + sigma ** 2 / 2)),
            (velbrook.percentile_ci, {"p": 0.9}, math.exp(mu + 1.2815515655446004 * sigma)),
            (velbrook.exceedance_ci, {"limit": 1.0},
             0.5 * math.erfc(-mu / sigma / math.sqrt(2)))):
        res = quiet(f, x, censored=nd, method="ros-land", **kwargs)
        assert res.fit.meanlog == pytest.approx(mu, rel=1e-12, abs=1e-15)
        assert res.fit.sdlog == pytest.approx(sigma, rel=1e-12)
        assert res.estimate == pytest.approx(estimate, rel=1e-12)
        assert (res.nondetects, res.n) == (sum(nd), len(x))


def test_ros_follows_the_worked_example():
    ros = native.censored_ros(WORKED_X, WORKED_ND)
    assert np.allclose(ros["position"], WORKED_POSITIONS, rtol=0, atol=1e-15)
    imputed = ros["completed"][np.array(WORKED_ND)]
    assert np.allclose(imputed, WORKED_IMPUTED, rtol=0, atol=5e-7)
    assert ros["completed"][~np.array(WORKED_ND)].tolist() == [0.7, 1.5, 2, 4, 5, 8]
    assert (ros["meanlog"], ros["sdlog"]) == (pytest.approx(WORKED_MEANLOG, rel=1e-13),
                                              pytest.approx(WORKED_SDLOG, rel=1e-13))


# ROS-Land's limits are the exact ones of the completed sample, whose summaries were worked
# by hand: each call against the summary function at those summaries.
ROS_LAND = [
    (velbrook.land_ci, velbrook.land_ci_summary, {"alternative": "less"}),
    (velbrook.land_ci, velbrook.land_ci_summary, {"alternative": "two-sided"}),
    (velbrook.percentile_ci, velbrook.percentile_ci_summary, {"p": 0.95}),
    (velbrook.percentile_ci, velbrook.percentile_ci_summary,
     {"p": 0.75, "alternative": "greater", "confidence_level": 0.9}),
    (velbrook.exceedance_ci, velbrook.exceedance_ci_summary, {"limit": 4.0}),
]


@pytest.mark.parametrize("f, summary, kwargs", ROS_LAND)
def test_ros_land_is_the_exact_method_on_the_completed_sample(f, summary, kwargs):
    res = quiet(f, WORKED_X, censored=WORKED_ND, method="ros-land", **kwargs)
    ref = summary(10, WORKED_MEANLOG, WORKED_SDLOG, **kwargs)
    assert res.limits_method == "ros-land"
    for got, want in zip(res.confidence_interval(), ref.confidence_interval()):
        assert got == pytest.approx(want, rel=1e-12)
    assert tuple(res.mc_error) == (0, 0)


# Complete samples, each call without censored and with every form of no non-detects.
COMPLETE = [
    (velbrook.land_ci, (CONC,), {"alternative": "less"}),
    (velbrook.land_ci, (CONC,), {"mu": 9.0, "method": "umpu"}),
    (velbrook.land_ci, (np.array([[0.31, 2.2, 1.7], [0.05, 4.4, 0.9], [3.0, 1.1, 8.0]]),),
     {"axis": -1, "alternative": "greater"}),
    (velbrook.land_ci, (np.array([1.0, 2.0, np.nan, 3.0, 7.0]),), {"nan_policy": "omit"}),
    (velbrook.percentile_ci, (CONC,), {"p": 0.9, "alternative": "two-sided"}),
    (velbrook.exceedance_ci, (CONC,), {"limit": 12}),
]


@pytest.mark.parametrize("f, args, kwargs", COMPLETE)
def test_without_non_detects_the_result_is_todays_bit_for_bit(f, args, kwargs):
    today = f(*args, **kwargs)
    fields = ("estimate", "n", "meanlog", "sdlog") + (("pvalue",) if hasattr(today, "pvalue")
                                                      else ())
    for censored in (False, np.zeros(np.shape(args[0]), bool), np.zeros(np.shape(args[0]), int)):
        with warnings.catch_warnings():
            warnings.simplefilter("error")  # no warning of approximate limits
            res = f(*args, censored=censored, **kwargs)
        assert [bits(getattr(res, k)) for k in fields] == [bits(getattr(today, k)) for k in fields]
        assert bits(res.confidence_interval()) == bits(today.confidence_interval())
        assert str(res) == str(today)
        assert np.all(np.asarray(res.nondetects) == 0)
        assert np.all(np.asarray(res.limits_method) == "exact")
    # The fit of a complete sample is the closed form: sigma with divisor n.
    res = velbrook.land_ci(CONC, censored=False)
    assert res.fit.meanlog == res.meanlog
    assert res.fit.sdlog == pytest.approx(res.sdlog * math.sqrt(14 / 15), rel=1e-15)


def test_the_bootstrap_repeats_for_its_seed_and_its_error_shrinks_with_replicates():
    def upper(**kwargs):
        res = quiet(velbrook.percentile_ci, WORKED_X, censored=WORKED_ND, **kwargs)
        assert res.limits_method == "mle-bootstrap"
        return res.confidence_interval().high, res.mc_error.high

    default = upper()
    # The defaults are the core's own (its censored_options), and a seed given is the
    # core's stream of that number.
    core = native.censored_limits("percentile", WORKED_X, WORKED_ND, 0.95)
    assert default == (core["upper"], core["upper_mc_error"])
    assert upper(seed=1, replicates=5000) == default
    core = native.censored_limits("percentile", WORKED_X, WORKED_ND, 0.95, seed=9,
                                  replicates=300)
    assert upper(seed=9, replicates=300) == (core["upper"], core["upper_mc_error"])
    assert upper(seed=7) == upper(seed=7) != default
    # The binomial error of an order statistic falls as 1/sqrt(B): 16 times the replicates,
    # a quarter of the error (within the error's own noise).
    small, large = upper(replicates=500, seed=3)[1], upper(replicates=8000, seed=3)[1]
    assert 2.5 < small / large < 6.5
    # The limit lies within a few of its stated errors of the one of many more replicates.
    many = upper(replicates=200000, seed=11)[0]
    assert abs(default[0] - many) < 4 * default[1]


def test_the_warnings_say_the_limits_are_approximate_in_the_cores_words():
    approximate = native.status_causes[native.status_names.index("censored_approximate")]
    mostly = native.status_causes[native.status_names.index("mostly_censored")]
    x = [0.5, 0.5, 0.5, 1.2, 0.8, 2.6, 0.5, 3.1, 0.5, 1.7]
    for nd, cause in (([1, 1, 1, 0, 0, 0, 0, 0, 0, 0], approximate),
                      ([1, 1, 1, 0, 0, 0, 1, 0, 1, 0], approximate),  # half: not mostly
                      ([1, 1, 1, 0, 1, 0, 1, 0, 1, 0], mostly)):
        with pytest.warns(RuntimeWarning) as record:
            velbrook.land_ci(x, censored=nd, alternative="less", method="ros-land")
        messages = [str(w.message) for w in record]
        assert messages == [f"the upper limit for n = 10, {sum(nd)} non-detects, method "
                            f"ros-land {cause}"]
    with pytest.warns(RuntimeWarning, match=r"the interval of the 95th percentile for "
                      r"x\[:, 1\] .* \(1 of 2 groups\)"):
        velbrook.percentile_ci(np.array([x, x]).T, censored=np.array([[0] * 10, nd]).T,
                               alternative="two-sided", replicates=200)



def test_a_bootstrap_limit_beyond_its_replicates_or_the_double_range_is_flagged():
    beyond = native.status_causes[native.status_names.index("level_beyond_replicates")]
    # Fewer than one of 100 replicates expected beyond 0.999999: NaN, its error too.
    with pytest.warns(RuntimeWarning) as record:
        r = velbrook.land_ci(WORKED_X, censored=WORKED_ND, confidence_level=0.999999,
                             replicates=100, alternative="less")
    assert math.isnan(r.confidence_interval().high) and math.isnan(r.mc_error.high)
    assert any(beyond in str(w.message) for w in record)
    # A sample spread over 400 decades: a mean beyond the largest double, said so.
    with pytest.warns(RuntimeWarning, match="exceeds the largest double"):
        r = velbrook.land_ci([1e-200, 1, 1e200, 1e-100], censored=[0, 0, 0, 1],
                             alternative="less")
    assert r.confidence_interval().high == math.inf

ERRORS = [
    ({"x": [1, 2, 3, 4], "censored": [1, 1, 0, 0]},
     r"'x' must have at least 3 detected values \(censored False\), not 2"),
    ({"x": [2, 2, 2, 4, 1], "censored": [0, 0, 0, 1, 1]},
     r"'x' has all detected values equal: at least 2 distinct ones are needed"),
    ({"x": [1, 2, 3, 0.0, 5], "censored": [0, 0, 0, 1, 0]},
     r"positive finite detection limits .* x\[3\] is 0.0"),
    ({"x": [1, 2, 3, -0.5, 5], "censored": [0, 0, 0, 1, 0]}, r"x\[3\] is -0.5"),
    ({"x": [1, 2, 3, np.inf, 5], "censored": [0, 0, 0, 1, 0]}, r"x\[3\] is inf"),
    ({"x": [1, 2, 3, -1, 5], "censored": [0, 0, 0, 0, 1]}, r"'x' must contain only positive"),
    ({"x": [1, 2, 3, 4], "censored": [1, 0, 0]}, r"'censored' \(3,\) does not broadcast"),
    ({"x": [1, 2, 3, 4], "censored": [0.5, 0, 0, 0]}, r"'censored' must be a boolean array"),
    ({"x": [1, 2, 3, 4], "censored": [2, 0, 0, 0]}, r"'censored' must be a boolean array"),
    ({"x": WORKED_X, "censored": WORKED_ND, "method": "dl/2"}, r"'method' must be one of"),
    ({"x": WORKED_X, "censored": WORKED_ND, "seed": -1}, r"'seed' must be a whole number"),
    ({"x": WORKED_X, "censored": WORKED_ND, "seed": 1.5}, r"'seed' must be a whole number"),
    ({"x": WORKED_X, "censored": WORKED_ND, "replicates": 99}, r"'replicates' must be"),
    ({"x": WORKED_X, "censored": WORKED_ND, "mu": 3.0}, r"'mu': Land's exact test needs"),
    ({"x": WORKED_X, "censored": WORKED_ND, "method": "umpu"}, r"'method' 'umpu' needs"),
    ({"x": np.array([WORKED_X, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]]).T,
      "censored": np.array([WORKED_ND, [1] * 8 + [0] * 2]).T},
     r"at least 3 detected values \(censored False\) in x\[:, 1\], not 2"),
]


@pytest.mark.parametrize("kwargs, message", ERRORS)
def test_bad_input_is_an_error_naming_the_argument(kwargs, message):
    with pytest.raises(ValueError, match=message):
        velbrook.land_ci(**kwargs)
    # A complete sample gives no p-value error: umpu and mu are today's there.
    velbrook.land_ci(CONC, censored=False, mu=3.0, method="umpu")


def test_masks_and_nan_policy_apply_to_the_samples_with_non_detects():
    ref = quiet(velbrook.land_ci, WORKED_X, censored=WORKED_ND, method="ros-land")
    masked = np.ma.masked_array(WORKED_X + [99.0], mask=[0] * 10 + [1])
    flags_masked = np.ma.masked_array(WORKED_ND + [True], mask=[0] * 10 + [1])
    with_nan = np.array(WORKED_X + [np.nan])
    for x, nd, policy in ((masked, WORKED_ND + [False], "propagate"),
                          (WORKED_X + [99.0], flags_masked, "propagate"),
                          (with_nan, WORKED_ND + [False], "omit"),
                          (with_nan, WORKED_ND + [True], "omit")):  # a NaN is missing, flagged or not
        res = quiet(velbrook.land_ci, x, censored=nd, method="ros-land", nan_policy=policy)
        assert bits(res.confidence_interval()) == bits(ref.confidence_interval())
    res = quiet(velbrook.land_ci, np.array([WORKED_X + [1.0], WORKED_X + [np.nan]]).T,
                censored=np.array(WORKED_ND + [False])[:, None], method="ros-land")
    assert not math.isnan(res.confidence_interval().high[0])
    assert math.isnan(res.confidence_interval().high[1]) and math.isnan(res.fit.meanlog[1])
    with pytest.raises(ValueError, match="contains NaN"):
        velbrook.land_ci(with_nan, censored=WORKED_ND + [False], nan_policy="raise")


CENSORED_CALLS = [
    (velbrook.land_ci, {"alternative": "less"}),
    (velbrook.percentile_ci, {"method": "ros-land", "alternative": "two-sided"}),
    (velbrook.exceedance_ci, {"limit": 5.0, "seed": 3, "replicates": 1000}),
]


@pytest.mark.parametrize("f, kwargs", CENSORED_CALLS)
def test_a_result_pickles_and_gives_the_interval_of_a_fresh_call_at_another_level(f, kwargs):
    res = quiet(f, WORKED_X, censored=WORKED_ND, **kwargs)
    back = pickle.loads(pickle.dumps(res))
    assert str(back) == str(res)
    assert (back.fit, back.nondetects, back.limits_method) == (res.fit, 4, res.limits_method)
    fresh = quiet(f, WORKED_X, censored=WORKED_ND, **{**kwargs, "confidence_level": 0.8})
    assert bits(quiet(back.confidence_interval, 0.8)) == bits(fresh.confidence_interval())
    assert bits(fresh.confidence_interval()) != bits(res.confidence_interval())


def test_the_native_functions_of_a_sample_keep_the_cores_constants_and_name_their_faults():
    with open(os.path.join(os.path.dirname(DEF_FILE), "land.h"), encoding="utf-8") as f:
        header = f.read()
    ints = dict(re.findall(r"^constexpr (?:int|std::size_t) (\w+) = (\d+);", header, re.M))
    for name in ("default_replicates", "min_replicates", "max_replicates", "min_detected"):
        assert getattr(native, name) == int(ints[name]), name
    assert native.default_censored_method == re.search(
        r"default_censored_method = censored_method::(\w+);", header).group(1)
    assert native.default_seed == int(re.search(r"std::uint64_t seed = (\d+);", header).group(1))
    for call, message in (
            (lambda: native.censored_mle([1, 2, 3], [0, 0]), "one length, not 3 and 2"),
            (lambda: native.censored_ros([[1, 2, 3]], [[0, 0, 0]]), "'x' must be one-dim"),
            (lambda: native.censored_limits("median", [1, 2, 3], [0, 0, 0]), "'statistic'"),
            (lambda: native.censored_limits("mean", [1, 2, 3], [0, 0, 0], side="left"), "'side'"),
            (lambda: native.censored_limits("mean", [1, 2, 3], [0, 0, 0], method="dl2"),
             "'method' must be one of 'exact', 'ros_land' or 'mle_bootstrap'")):
        with pytest.raises(ValueError, match=message):
            call()
    # A sample the core cannot take comes back NaN with its status, for the layer to word.
    fit = native.censored_mle([1, 2, 3, 4], [1, 1, 0, 0])
    assert math.isnan(fit["meanlog"]) and native.status_names[fit["cause"]] == "too_few_detected"
