"""velbrook.native: broadcasting, scalar and pair results, bit equality of vector and scalar
calls, the evaluation counter, argument types, and the GIL released during array loops."""

import threading
import time

import numpy as np
import pytest

from velbrook import native

# Every function of the core with ordinary arguments, and whether it returns a pair.
CALLS = {
    "students_t_cdf": ((5.5, 1.3), False),
    "students_t_quantile": ((5.5, 0.9), False),
    "t_land": ((9, -0.8, 0.95), False),
    "t_equal_tailed": ((9, -0.8, 0.1), True),
    "t_land_two_sided": ((9, -0.8, 0.1), True),
    "t_land_cdf": ((9, -0.8, 0.4), False),
    "t_land_ccdf": ((9, -0.8, 0.4), False),
    "H": ((10, 0.5, 0.05), False),
    "H_two_sided_equal_tailed": ((10, 0.5, 0.9), True),
    "H_two_sided_umpu": ((10, 0.5, 0.9), True),
    "H_nu2_exact": ((0.7, 0.05), False),
    "land_limit": ((10, 1.0, 0.5, 0.95), False),
    "lognormal_lcl": ((10, 1.0, 0.5, 0.95), False),
    "lognormal_ucl": ((10, 1.0, 0.5, 0.95), False),
    "lognormal_interval_equal_tailed": ((10, 1.0, 0.5, 0.95), True),
    "lognormal_interval_umpu": ((10, 1.0, 0.5, 0.95), True),
    "lognormal_pvalue_less": ((10, 1.0, 0.5, 3.5), False),
    "lognormal_pvalue_greater": ((10, 1.0, 0.5, 3.5), False),
    "lognormal_pvalue_two_sided": ((10, 1.0, 0.5, 3.5), False),
    "lognormal_pvalue_umpu": ((10, 1.0, 0.5, 3.5), False),
}


@pytest.mark.parametrize("name", sorted(CALLS))
def test_scalars_give_floats_and_pairs_give_tuples(name):
    args, pair = CALLS[name]
    f = getattr(native, name)
    for form in (args, tuple(np.float64(a) for a in args), tuple(np.array(a) for a in args)):
        result = f(*form)
        if pair:
            assert isinstance(result, tuple) and len(result) == 2
            assert all(type(v) is float for v in result)
            assert result[0] < result[1]
        else:
            assert type(result) is float and np.isfinite(result)


def test_every_function_of_the_core_is_bound():
    public = {name for name in dir(native) if not name.startswith("_")}
    assert public == set(CALLS) | {"eval_count", "reset_eval_count"}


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
    with pytest.raises(ValueError, match="cannot be broadcast"):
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
            assert out[i, j].tobytes() == np.float64(native.H(*args)).tobytes()
            lo, hi = native.lognormal_interval_equal_tailed(args[0], -1.25, args[1], args[2])
            assert (lower[i, j], upper[i, j]) == (lo, hi)
            assert pv[i, j] == native.lognormal_pvalue_umpu(args[0], 0.3, args[1],
                                                             float(np.exp(s[j])))
    # NaN outside the domain, element by element.
    assert np.isnan(native.H([2.0, 10.0], 0.5, 0.05)[0])
    assert np.isfinite(native.H([2.0, 10.0], 0.5, 0.05)[1])


def test_integers_booleans_lists_and_unusual_layouts_are_numbers():
    assert native.students_t_cdf(np.int32(4), True) == native.students_t_cdf(4.0, 1.0)
    expected = [native.t_land(2.0, 0.0, 0.5), native.t_land(9.0, 1.0, 0.5)]
    assert native.t_land([2, 9], [0, 1], 0.5).tolist() == expected
    swapped = np.array([2.0, 9.0], dtype=">f8")
    record = np.zeros(2, dtype=[("flag", "i1"), ("nu", "f8")])  # a packed, unaligned field
    record["nu"] = [2.0, 9.0]
    for nu in (swapped, record["nu"]):
        assert native.t_land(nu, [0, 1], 0.5).tolist() == expected


@pytest.mark.parametrize("bad", ["10", None, 1 + 2j, 10**400, np.array(["a"]), [1, "b"], object()])
def test_non_numbers_are_refused_naming_the_argument(bad):
    with pytest.raises(TypeError, match="argument 'n' must be a real number"):
        native.H(bad, 0.5, 0.05)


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


def test_the_gil_is_released_during_an_array_loop():
    # While a long vector call runs in a thread, this thread must keep running Python code.
    s = np.linspace(0.5, 2.0, 150)
    started, finished = threading.Event(), []

    def work():
        started.set()
        t0 = time.monotonic()
        native.H(30, s, 0.05)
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
