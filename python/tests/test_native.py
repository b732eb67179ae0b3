"""velbrook.native: one ufunc per function of the core's list, with NumPy's broadcasting,
out=, where=, casting, 0-d and empty calls; NaN in every argument; bit equality of vector
and scalar calls; the evaluation counter; the GIL released during the loops; signatures
and docstrings; the checked functions with their status codes, the table of statuses and
the constants of land.h."""

import doctest
import os
import re
import threading
import time
import warnings

import numpy as np
import pytest

import velbrook
from conftest import DEF_FILE, public_functions
from velbrook import native

FUNCTIONS = public_functions()
UFUNCS = [(name, kind, args) for name, kind, args in FUNCTIONS if kind not in ("count", "none")]
OUTPUTS = {"value": 1, "pair": 2, "sample_size": 2, "checked": 2, "checked_pair": 4,
           "decision": 4}
# The outputs that are doubles; a checked function's others are the codes of their statuses
# (and EN 689's, of its decision).
DOUBLES = {"value": 1, "pair": 2, "sample_size": 2, "checked": 1, "checked_pair": 2,
           "decision": 2}

# land.h, beside the list: its constants (constexpr doubles) and its table of statuses.
with open(os.path.join(os.path.dirname(DEF_FILE), "land.h"), encoding="utf-8") as f:
    HEADER = f.read()
CONSTANTS = dict(re.findall(r"^constexpr double (\w+) = ([^;]+);", HEADER, re.MULTILINE))
# Each status's code, name and cause, the cause's adjacent string literals joined as C++
# joins them.
STATUSES = [(code, name, "".join(re.findall(r'"([^"]*)"', cause))) for code, name, cause in
            re.findall(r'\{status::(\w+), "(\w+)",((?:\s*"[^"]*")+)\}', HEADER)]

# Ordinary values of each argument, by its name in the list; a few functions need others.
ORDINARY = {"nu": 9.0, "t": 0.4, "b": -0.8, "p": 0.95, "alpha": 0.1, "n": 10.0, "s": 0.5,
            "conf": 0.9, "ybar": 1.0, "mu": 3.5, "sigma": 1.0, "ratio": 0.5, "power": 0.8,
            "delta": 1.5, "coverage": 0.95, "limit": 5.0, "oelv": 30.0, "largest": 18.0}
SPECIAL = {"lognormal_power_greater": {"ratio": 2.0},
           "lognormal_sample_size_greater": {"ratio": 2.0}}
# Arguments a function does not read at the ordinary values: EN 689's statistical test, of
# 10 results, decides without the largest of them.
UNREAD = {"en689_test": {"largest"}}


# The functions of a whole sample with non-detects, bound by hand, and their constants.
SAMPLE_FUNCTIONS = {"censored_mle", "censored_ros", "censored_limits", "censored_methods",
                    "censored_method_descriptions",
                    "limit_sides", "default_censored_method", "default_replicates",
                    "min_replicates", "max_replicates", "default_seed", "min_detected"}


def ordinary(name, args):
    values = {**ORDINARY, **SPECIAL.get(name, {})}
    return [values[a] for a in args]


def test_the_binding_has_every_function_of_the_list_and_nothing_else():
    public = {name for name in dir(native) if not name.startswith("_")}
    assert public == ({name for name, _, _ in FUNCTIONS} | set(CONSTANTS)
                      | {"status_names", "status_causes", "en689_decisions",
                         "en689_preliminary_fractions"} | SAMPLE_FUNCTIONS)
    for name, kind, args in FUNCTIONS:
        f = getattr(native, name)
        if kind in OUTPUTS:
            assert isinstance(f, np.ufunc)
            assert (f.nin, f.nout, f.__name__) == (len(args), OUTPUTS[kind], name)
        else:
            assert not isinstance(f, np.ufunc) and callable(f)
        assert [p.name for p in velbrook.signature(f).parameters.values()][:len(args)] == args


@pytest.mark.parametrize("name, kind, args", UFUNCS, ids=[u[0] for u in UFUNCS])
def test_scalar_zero_dimensional_and_empty_calls(name, kind, args):
    f = getattr(native, name)
    values = ordinary(name, args)
    scalar = f(*values)
    zero_d = f(*(np.array(v) for v in values))
    empty = f(np.zeros(0), *values[1:])
    if OUTPUTS[kind] == 1:
        scalar, zero_d, empty = (scalar,), (zero_d,), (empty,)
    for j, (a, b, e) in enumerate(zip(scalar, zero_d, empty)):
        dtype = np.float64 if j < DOUBLES[kind] else np.intc
        assert type(a) is dtype and type(b) is dtype
        assert a.tobytes() == b.tobytes()
        assert isinstance(e, np.ndarray) and e.shape == (0,) and e.dtype == dtype


@pytest.mark.parametrize("name, kind, args", UFUNCS, ids=[u[0] for u in UFUNCS])
def test_nan_in_each_argument_gives_nan(name, kind, args):
    f = getattr(native, name)
    for k in range(len(args)):
        if args[k] in UNREAD.get(name, ()):
            continue
        values = ordinary(name, args)
        values[k] = np.nan
        out = f(*values)
        if kind == "decision":
            assert np.isnan(out[:2]).all(), (name, args[k], out)
            assert native.en689_decisions[out[2]] == "none", (name, out)
            assert native.status_names[out[3]] == "outside_domain", (name, out)
        elif kind.startswith("checked"):
            doubles, causes = out[:DOUBLES[kind]], out[DOUBLES[kind]:]
            assert np.isnan(doubles).all(), (name, args[k], out)
            assert all(native.status_names[c] == "outside_domain" for c in causes), (name, out)
        else:
            assert np.isnan(out).all(), (name, args[k], out)


def test_out_where_and_two_outputs():
    p = np.array([0.05, 0.5, 0.95, 0.99])
    out = np.full(4, -7.0)
    mask = np.array([True, False, True, False])
    result = native.H(10, 0.5, p, out=out, where=mask)
    assert result is out
    assert out[~mask].tolist() == [-7.0, -7.0]
    assert out[mask].tolist() == [native.H(10, 0.5, 0.05), native.H(10, 0.5, 0.95)]
    lower, upper = np.zeros(4), np.zeros(4)
    pair = native.H_two_sided_equal_tailed(10, 0.5, p, out=(lower, upper))
    assert pair[0] is lower and pair[1] is upper
    assert (lower < upper).all()
    assert (lower[1], upper[1]) == native.H_two_sided_equal_tailed(10, 0.5, 0.5)
    # A float32 output is written by casting, as NumPy does for any ufunc.
    narrow = np.zeros(4, np.float32)
    native.H(10, 0.5, p, out=narrow)
    assert narrow.tolist() == native.H(10, 0.5, p).astype(np.float32).tolist()


@pytest.mark.parametrize("shapes, expected", [
    (((2, 1), (3,), ()), (2, 3)),
    (((4,), (4,), (4,)), (4,)),
    (((1, 3), (2, 1), (1, 1)), (2, 3)),
    (((0,), (), ()), (0,)),
    (((2, 1, 2), (3, 1), ()), (2, 3, 2)),
])
def test_broadcasting_shapes(shapes, expected):
    values = [np.full(shape, v) for shape, v in zip(shapes, (10.0, 0.5, 0.05))]
    assert native.H(*values).shape == expected
    lower, upper = native.H_two_sided_equal_tailed(*values[:2], np.full(shapes[2], 0.9))
    assert lower.shape == upper.shape == expected
    with pytest.raises(ValueError, match="could not be broadcast"):
        native.H(np.ones(2), np.ones(3), 0.5)


def test_vector_calls_equal_scalar_calls_bit_for_bit():
    n = np.array([[3.0], [7.5], [40.0]])
    s = np.array([0.2, 1.1, 2.5, 4.0])[::-1]  # a reversed view: negative strides
    p = np.array([0.05, 0.5, 0.95, 0.999])[::2]  # a strided view, broadcast along one axis
    p = np.resize(p, (1, 4))
    out = native.H(n, s, p)
    lower, upper = native.lognormal_interval_equal_tailed(n, -1.25, s, p)
    pv = native.lognormal_pvalue_umpu(n, 0.3, s, np.exp(s))
    for i in range(3):
        for j in range(4):
            args = (float(n[i, 0]), float(s[j]), float(p[0, j]))
            assert out[i, j].tobytes() == native.H(*args).tobytes()
            lo, hi = native.lognormal_interval_equal_tailed(args[0], -1.25, args[1], args[2])
            assert (lower[i, j], upper[i, j]) == (lo, hi)
            assert pv[i, j] == native.lognormal_pvalue_umpu(args[0], 0.3, args[1],
                                                             float(np.exp(s[j])))
    # NaN outside the domain, element by element.
    assert np.isnan(native.H([2.0, 10.0], 0.5, 0.05)[0])
    assert np.isfinite(native.H([2.0, 10.0], 0.5, 0.05)[1])


def test_real_dtypes_are_cast_and_other_types_refused():
    expected = native.t_land(np.array([2.0, 9.0]), np.array([0.0, 1.0]), 0.5)
    swapped = np.array([2.0, 9.0], dtype=">f8")
    record = np.zeros(2, dtype=[("flag", "i1"), ("nu", "f8")])  # a packed, unaligned field
    record["nu"] = [2.0, 9.0]
    for nu in ([2, 9], np.array([2, 9], np.int8), np.array([2, 9], np.uint64),
               np.array([2, 9], np.float32), np.array([2, 9], np.float16), swapped,
               record["nu"]):
        assert native.t_land(nu, [0, 1], 0.5).tobytes() == expected.tobytes()
    assert native.students_t_cdf(np.int32(4), True) == native.students_t_cdf(4.0, 1.0)
    for bad in ["10", None, 1 + 2j, 10**400, np.array(["a"]), [1, "b"], object()]:
        with pytest.raises(TypeError):
            native.H(bad, 0.5, 0.05)


def test_no_floating_point_warnings_from_the_core():
    # The core's intermediate steps overflow and divide by zero on the way to its answers
    # (NaN outside the domain, inf where a limit overflows); NumPy must not report them.
    with np.errstate(all="raise"), warnings.catch_warnings():
        warnings.simplefilter("error")
        native.H([3.0, 1e6, 2.0, np.inf], [1e-12, 30.0, 0.5, 1.0], [1e-300, 0.5, 0.5, 0.5])
        native.lognormal_ucl(10, [700.0, -800.0], 1.0, 0.95)
        native.t_land_cdf(3, [-1e10, 1e10], [np.inf, -np.inf])


def test_eval_count_adds_up_over_a_vector_call():
    s = np.array([0.3, 0.9, 1.7])
    counts = []
    for v in s:
        native.reset_eval_count()
        native.t_land(12, -v, 0.9)
        counts.append(native.eval_count())
    native.reset_eval_count()
    native.t_land(12, -s, 0.9)
    assert native.eval_count() == sum(counts) > 0
    native.reset_eval_count()
    assert native.eval_count() == 0
    native.H_nu2_exact(0.5, 0.05)  # closed form: no quadrature
    assert native.eval_count() == 0


S_SMALL, S_LARGE = np.linspace(0.5, 2.0, 150), np.linspace(0.5, 2.0, 1500)
LOOPS = {
    "H, 150 values": lambda: native.H(30, S_SMALL, 0.05),
    "H, 1500 values": lambda: native.H(10, S_LARGE, 0.05),
    "H_two_sided_equal_tailed, 150 values":
        lambda: native.H_two_sided_equal_tailed(30, S_SMALL, 0.9),
    "lognormal_interval_umpu, 40 values":
        lambda: native.lognormal_interval_umpu(30, 1.0, S_SMALL[:40], 0.95),
}


@pytest.mark.parametrize("label", sorted(LOOPS))
def test_the_gil_is_released_during_a_loop(label):
    # While a long vector call runs in a thread, this thread must keep running Python code:
    # for small arrays (NumPy itself keeps the GIL below 500 values) and large ones, with
    # one output and with two.
    started, finished = threading.Event(), []

    def work():
        started.set()
        t0 = time.monotonic()
        LOOPS[label]()
        finished.append((t0, time.monotonic()))

    worker = threading.Thread(target=work)
    worker.start()
    started.wait()
    ticks = []
    while worker.is_alive():
        ticks.append(time.monotonic())
        time.sleep(0.001)
    worker.join()
    t0, t1 = finished[0]
    assert t1 - t0 > 0.05, "the call is too short to show anything"
    inside = [t for t in ticks if t0 + 0.2 * (t1 - t0) < t < t1 - 0.2 * (t1 - t0)]
    assert len(inside) > 5


@pytest.mark.parametrize("name, kind, args", UFUNCS, ids=[u[0] for u in UFUNCS])
def test_docstrings_name_the_arguments_and_their_examples_run(name, kind, args):
    f = getattr(native, name)
    assert f"{name}({', '.join(args)})" in f.__doc__
    parser, runner = doctest.DocTestParser(), doctest.DocTestRunner(
        optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    test = parser.get_doctest(f.__doc__, {}, name, None, 0)
    runner.run(test)
    assert runner.summarize(verbose=False).failed == 0


def test_the_constants_and_the_table_of_statuses_are_those_of_land_h():
    assert CONSTANTS and len(STATUSES) == len(native.status_names) == len(native.status_causes)
    for name, expression in CONSTANTS.items():
        assert getattr(native, name) == eval(expression, {}), name  # "1 - 1e-7" as C++ forms it
    # The codes are the positions in the table, in the order of the enum.
    assert [(code, name) for code, name, _ in STATUSES] == [(n, n) for n in native.status_names]
    assert [cause for _, _, cause in STATUSES] == list(native.status_causes)
    decisions = re.search(r"en689_decision_names\[\] = \{([^}]*)\}", HEADER).group(1)
    assert list(native.en689_decisions) == re.findall(r'"([^"]*)"', decisions)
    fractions = re.search(r"en689_preliminary_fractions\[\] = \{([^}]*)\}", HEADER).group(1)
    assert list(native.en689_preliminary_fractions) == [float(f) for f in fractions.split(",")]


def test_the_checked_functions_give_the_layers_values_and_causes():
    code = {name: i for i, name in enumerate(native.status_names)}
    # The estimate that a plain sum of Finney's series overflows, against the series summed
    # in 45-digit arithmetic.
    value, cause = native.lognormal_estimate(1e6, 1, 37)
    assert abs(value / 3.2022608756433622614e297 - 1) <= 6e-16 and cause == code["ok"]
    # A vector call: the plain function's values, bit for bit, each with its cause.
    conf = np.array([0.95, 5e-8, 1e-17, 0.95])
    ybar = np.array([1.0, 1.0, 1.0, -1000.0])
    value, cause = native.lognormal_ucl_checked(15, ybar, 0.5, conf)
    assert value.tobytes() == native.lognormal_ucl(15, ybar, 0.5, conf).tobytes()
    assert [native.status_names[c] for c in cause] == [
        "ok", "level_beyond_resolution", "level_rounds_to_one", "underflow"]
    lower, upper, lower_cause, upper_cause = native.lognormal_interval_umpu_checked(
        3, 0.0, 1.0, 0.9999)
    plain = native.lognormal_interval_umpu(3, 0.0, 1.0, 0.9999)
    assert lower == plain[0] and np.isnan(upper) and np.isnan(plain[1])
    assert (lower_cause, upper_cause) == (code["ok"], code["beyond_reach"])
    p, cause = native.lognormal_pvalue_umpu_checked(3, 0.0, 1.0, np.array([12.0, 1.234e-4]))
    assert [native.status_names[c] for c in cause] == ["ok", "far_end_unresolved"]
