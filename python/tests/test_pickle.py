"""Results travel between processes: every function's result pickles and comes back whole,
its interval at another level included, and a process pool or a dask cluster returns the
numbers computed here."""

import concurrent.futures
import dataclasses
import multiprocessing
import pickle

import numpy as np
import pytest

import velbrook

CONC = velbrook.concentrations
SAMPLES = np.array([[0.31, 2.2, 1.7], [0.05, 4.4, 0.9], [3.0, 1.1, 8.0], [2.5, 0.7, 1.3]])


def _bits(value):
    return np.asarray(value, float).tobytes()


def _land_fields(result):
    return [result.estimate, result.n, result.meanlog, result.sdlog, result.pvalue,
            *result.confidence_interval()]


def _same_land_result(back, result):
    assert type(back) is type(result)
    assert [_bits(v) for v in _land_fields(back)] == [_bits(v) for v in _land_fields(result)]
    assert (back.alternative, back.confidence_level, back.method) == (
        result.alternative, result.confidence_level, result.method)
    assert (back.mu is None) == (result.mu is None)
    if result.mu is not None:
        assert _bits(back.mu) == _bits(result.mu)
    assert str(back) == str(result)


# Each kind of group the results know: one sample, slices along an axis, a masked sample,
# summaries broadcast, with mu, of each alternative and method.
LAND_CALLS = [
    (velbrook.land_ci, (CONC,), dict(alternative="less")),
    (velbrook.land_ci, (SAMPLES,), dict(mu=1.5, method="umpu")),
    (velbrook.land_ci, (SAMPLES,), dict(axis=-1, alternative="greater")),
    (velbrook.land_ci, (np.ma.masked_array([1.0, 2.0, 100.0, 3.0], mask=[0, 0, 1, 0]),), {}),
    (velbrook.land_ci_summary, (15, 2.0767, 0.4272), dict(mu=9.0)),
    (velbrook.land_ci_summary, ([[10], [25]], [1.2, 0.8], 0.5), dict(alternative="less")),
]


@pytest.mark.parametrize("f, args, kwargs", LAND_CALLS)
def test_a_result_pickles_and_recomputes_its_interval_after(f, args, kwargs):
    result = f(*args, **kwargs)
    back = pickle.loads(pickle.dumps(result))
    _same_land_result(back, result)
    # The interval at another level, from the unpickled summaries, is that of a fresh call.
    fresh = f(*args, **{**kwargs, "confidence_level": 0.8}).confidence_interval()
    again = back.confidence_interval(confidence_level=0.8)
    assert [_bits(v) for v in again] == [_bits(v) for v in fresh]


def test_pandas_and_xarray_results_keep_their_index_through_pickle():
    pd = pytest.importorskip("pandas")
    xr = pytest.importorskip("xarray")
    sdlog = pd.Series([0.3, 0.9, 1.7], index=["north", "east", "south"])
    back = pickle.loads(pickle.dumps(velbrook.land_ci_summary(10, 1.0, sdlog, mu=3.0)))
    high = back.confidence_interval(0.8).high
    assert list(high.index) == ["north", "east", "south"] and high.name == "high"
    assert back.pvalue["east"] == velbrook.land_ci_summary(10, 1.0, 0.9, mu=3.0).pvalue
    s = xr.DataArray([0.3, 0.9], dims="site", coords={"site": ["a", "b"]})
    back = pickle.loads(pickle.dumps(velbrook.land_ci_summary(10, 1.0, s)))
    low = back.confidence_interval(0.8).low
    assert low.dims == ("site",) and list(low.coords["site"].values) == ["a", "b"]


# The exposure statistics' results: one sample, slices, summaries broadcast, each side.
EXPOSURE_CALLS = [
    (velbrook.percentile_ci, (CONC,), dict(p=0.9)),
    (velbrook.percentile_ci, (SAMPLES,), dict(alternative="two-sided")),
    (velbrook.percentile_ci_summary, ([[10], [25]], [1.2, 0.8], 0.5), dict(alternative="greater")),
    (velbrook.exceedance_ci, (CONC, 12), {}),
    (velbrook.exceedance_ci_summary, (15, 2.0767, 0.4272, 12), dict(alternative="two-sided")),
]


@pytest.mark.parametrize("f, args, kwargs", EXPOSURE_CALLS)
def test_exposure_results_pickle_and_recompute_their_interval_after(f, args, kwargs):
    result = f(*args, **kwargs)
    back = pickle.loads(pickle.dumps(result))
    assert type(back) is type(result) and str(back) == str(result) and repr(back) == repr(result)
    assert [_bits(v) for v in back.confidence_interval()] == [
        _bits(v) for v in result.confidence_interval()]
    fresh = f(*args, **{**kwargs, "confidence_level": 0.8}).confidence_interval()
    assert [_bits(v) for v in back.confidence_interval(0.8)] == [_bits(v) for v in fresh]


@pytest.mark.parametrize("x, oelv", [(CONC, 30), ([1.5, 12, 0.3, 11], 10), (SAMPLES, 5)])
def test_en689_results_pickle(x, oelv):
    result = velbrook.en689_test(x, oelv)
    back = pickle.loads(pickle.dumps(result))
    assert str(back) == str(result) and repr(back) == repr(result)
    assert np.array_equal(back.decision, result.decision)


def _same_power_result(back, result):
    for field in dataclasses.fields(result):
        ours, theirs = getattr(back, field.name), getattr(result, field.name)
        if isinstance(theirs, str):
            assert ours == theirs, field.name
        else:
            assert type(ours) is type(theirs) and _bits(ours) == _bits(theirs), field.name
    assert str(back) == str(result)


def test_power_results_pickle():
    # the power of several sizes, the sample size, the ratio
    for kwargs in (dict(n=[5, 10], sdlog=1.0, ratio=0.5), dict(sdlog=1.0, ratio=0.5, power=0.8),
                   dict(n=10, sdlog=1.0, power=0.8)):
        result = velbrook.power_land_test(**kwargs)
        _same_power_result(pickle.loads(pickle.dumps(result)), result)


def _spawn_pool():
    # A fresh interpreter for each worker: nothing is shared with this process but what
    # pickle carries.
    return concurrent.futures.ProcessPoolExecutor(
        2, mp_context=multiprocessing.get_context("spawn"))


def test_a_process_pool_returns_the_results():
    with _spawn_pool() as pool:
        samples = [pool.submit(velbrook.land_ci, SAMPLES[:, j], mu=1.0) for j in range(3)]
        summary = pool.submit(velbrook.land_ci_summary, [10, 20], 1.0, 0.5, alternative="less")
        h = pool.submit(velbrook.land_h, [5, 10], 0.5)
        power = pool.submit(velbrook.power_land_test, n=10, sdlog=1.0, ratio=0.5)
        for j, future in enumerate(samples):
            _same_land_result(future.result(), velbrook.land_ci(SAMPLES[:, j], mu=1.0))
        _same_land_result(summary.result(),
                          velbrook.land_ci_summary([10, 20], 1.0, 0.5, alternative="less"))
        assert _bits(h.result()) == _bits(velbrook.land_h([5, 10], 0.5))
        _same_power_result(power.result(), velbrook.power_land_test(n=10, sdlog=1.0, ratio=0.5))


def test_a_dask_cluster_returns_the_results():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=1, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        result = client.submit(velbrook.land_ci, SAMPLES, mu=1.5).result()
        worker = client.submit(lambda r: r.confidence_interval(0.8), result).result()
    _same_land_result(result, velbrook.land_ci(SAMPLES, mu=1.5))
    fresh = velbrook.land_ci(SAMPLES, mu=1.5, confidence_level=0.8).confidence_interval()
    assert [_bits(v) for v in worker] == [_bits(v) for v in fresh]
