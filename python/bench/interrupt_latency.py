"""The time from SIGINT to KeyboardInterrupt in a long call of velbrook.native.H.

For three costs per value (about 0.1 ms, 2 ms and 60 ms), a call of many values is started
and SIGINT sent from another thread after a random delay of 0.3 to 1 s; the time until
KeyboardInterrupt reaches the caller is recorded. The loops look for signals every 50 ms
of work, so the delay should stay below about 50 ms plus one value's time.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/interrupt_latency.py [--rounds K]
"""

import argparse
import os
import random
import signal
import threading
import time

import numpy as np

from velbrook import native

CASES = [("n = 5, s = 0.5", 5.0, 0.5, 200000), ("n = 30, s = 1.5", 30.0, 1.5, 20000),
         ("n = 3000, s = 2", 3000.0, 2.0, 2000)]


def one_value_time(n, s):
    start = time.perf_counter()
    native.H(n, np.full(5, s), 0.05)
    return (time.perf_counter() - start) / 5


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=10)
    args = parser.parse_args()
    rng = random.Random(7)
    print(f"SIGINT to KeyboardInterrupt in native.H ({args.rounds} rounds each; ms)")
    print(f"{'values':<18} {'one value':>10} {'median':>8} {'max':>8}")
    for label, n, s, size in CASES:
        delays = []
        for _ in range(args.rounds):
            sent = []

            def send(delay=rng.uniform(0.3, 1.0)):
                time.sleep(delay)
                sent.append(time.monotonic())
                os.kill(os.getpid(), signal.SIGINT)

            sender = threading.Thread(target=send)
            sender.start()
            try:
                native.H(n, np.full(size, s), 0.05)
                raise SystemExit(f"{label}: the call ended before the signal")
            except KeyboardInterrupt:
                delays.append(1e3 * (time.monotonic() - sent[0]))
            sender.join()
        print(f"{label:<18} {1e3 * one_value_time(n, s):>10.2f} {np.median(delays):>8.1f} "
              f"{max(delays):>8.1f}")


if __name__ == "__main__":
    main()
