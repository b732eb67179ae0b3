"""dask arrays through velbrook.native and velbrook.land_h: lazy, and the same bits as NumPy
arrays on the threaded scheduler and on a dask.distributed cluster of worker processes."""

import numpy as np
import pytest

import velbrook
from velbrook import native

da = pytest.importorskip("dask.array")

# Costs varying a hundredfold, in chunks of varying size.
N = np.repeat([5.0, 30.0, 300.0], 40)
S = np.tile(np.linspace(0.2, 2.5, 40), 3)
P = 1 - 0.95  # land_h(n, s, 0.95) is native.H(n, s, 1 - 0.95)


def lazy(values, chunks=17):
    return da.from_array(values, chunks=chunks)


def test_the_graph_is_lazy_and_the_values_those_of_numpy_on_threads():
    native.reset_eval_count()
    h = native.H(lazy(N), lazy(S), P)
    upper = velbrook.land_h(lazy(N), lazy(S), 0.95)
    assert isinstance(h, da.Array) and isinstance(upper, da.Array)
    assert native.eval_count() == 0  # nothing computed yet
    expected = native.H(N, S, P)
    assert h.compute(scheduler="threads").tobytes() == expected.tobytes()
    assert upper.compute(scheduler="threads").tobytes() == expected.tobytes()
    # A ufunc of two outputs goes through apply_gufunc: dask's __array_ufunc__ takes only
    # the two-output ufuncs of NumPy that it knows by name.
    lower, upper = da.apply_gufunc(native.H_two_sided_umpu, "(),(),()->(),()", lazy(N),
                                   lazy(S), 0.9, output_dtypes=(float, float))
    want = native.H_two_sided_umpu(N, S, 0.9)
    got = da.compute(lower, upper, scheduler="threads")
    assert all(g.tobytes() == w.tobytes() for g, w in zip(got, want))


def test_a_cluster_of_worker_processes_gives_the_same_bits():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        h = native.H(lazy(N, 11), lazy(S, 11), P)
        values = client.compute(h).result()
        upper = client.compute(velbrook.land_h(lazy(N), lazy(S), 0.95)).result()
        pids = client.run(lambda: __import__("os").getpid())
    expected = native.H(N, S, P)
    assert values.tobytes() == expected.tobytes() == upper.tobytes()
    assert len(set(pids.values())) == 2
