"""Speed-up of velbrook.native.H on a dask.distributed cluster of worker processes.

20,000 values of H whose cost varies a few thousandfold (from 0.2 ms at n = 3 to half a
second at n = 10,000 with a large s; most values are cheap), computed once by
one NumPy call in this process and then on LocalClusters of 4 and 8 single-threaded worker
processes on 127.0.0.1. The values are shuffled and cut into 8 chunks per worker, so that
every chunk holds a similar mix of cheap and costly values and a worker that draws a
costly chunk does not hold up the others for long; the same values sorted by n, so that
the costly ones share a few chunks, show what that saves. Every result must have the same
bits as the NumPy call. Cluster start-up is timed apart from the computation.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/dask_speedup.py [--values N]
"""

import argparse
import os
import sys
import time

import numpy as np

import dask.array as da
import distributed
from velbrook import native

CHUNKS_PER_WORKER = 8


def values(size, seed=20240615):
    rng = np.random.default_rng(seed)
    n = rng.choice([3.0, 5.0, 10.0, 30.0, 100.0, 300.0, 3000.0, 10000.0], size,
                   p=[.15, .2, .2, .2, .13, .08, .038, .002])
    s = rng.uniform(0.1, 3.0, size)
    p = rng.choice([0.05, 0.5, 0.95], size)
    return n, s, p


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--values", type=int, default=20000)
    parser.add_argument("--workers", type=int, nargs="+", default=[4, 8])
    args = parser.parse_args()
    n, s, p = values(args.values)
    start = time.perf_counter()
    expected = native.H(n, s, p)
    serial = time.perf_counter() - start
    print(f"H on {args.values} values of mixed cost; {os.cpu_count()} cores, load average "
          f"{os.getloadavg()[0]:.1f}")
    print(f"  one NumPy call in this process: {serial:8.2f} s")
    for workers in args.workers:
        start = time.perf_counter()
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            ready = time.perf_counter() - start
            chunk = -(-args.values // (CHUNKS_PER_WORKER * workers))
            for label, order in (("shuffled", slice(None)), ("sorted by n", np.argsort(n))):
                lazy = native.H(*(da.from_array(a[order], chunks=chunk) for a in (n, s, p)))
                start = time.perf_counter()
                got = client.compute(lazy).result()
                elapsed = time.perf_counter() - start
                if got.tobytes() != expected[order].tobytes():
                    sys.exit(f"{workers} workers: the values differ from the NumPy call's")
                print(f"  {workers} worker processes, {label}, chunks of {chunk}: "
                      f"{elapsed:8.2f} s, speed-up {serial / elapsed:4.2f} (cluster start "
                      f"{ready:.1f} s); same bits")


if __name__ == "__main__":
    main()
