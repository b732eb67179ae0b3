"""A Python loop of scalar calls against one vector call of the same values.

One call of the core costs from microseconds (Student's t) to milliseconds (Land's H), so the
binding's per-call cost (converting the arguments, returning a float) should vanish beside
the heavier ones: there the loop and the vector call cost the same within noise. The rounds
of the two are interleaved so that both see the same machine load, the fastest of each is
reported, and both must give the same bits.
"""

import sys
import time

import numpy as np

from velbrook import native

ROUNDS = 5


def elapsed(f):
    start = time.perf_counter()
    f()
    return time.perf_counter() - start


def main():
    rng = np.random.default_rng(20240615)
    n = rng.choice([5.0, 10.0, 30.0], 200)
    s = rng.uniform(0.1, 2.0, 200)
    b = -rng.uniform(0.1, 3.0, 2000)
    mu = rng.uniform(5.0, 15.0, 2000)
    t = rng.uniform(-5.0, 5.0, 100000)
    cases = [
        ("H(n, s, 0.05)", n.size,
         lambda: native.H(n, s, 0.05),
         lambda: [native.H(x, y, 0.05) for x, y in zip(n.tolist(), s.tolist())]),
        ("t_land(9, b, 0.95)", b.size,
         lambda: native.t_land(9.0, b, 0.95),
         lambda: [native.t_land(9.0, v, 0.95) for v in b.tolist()]),
        ("lognormal_pvalue_less(15, 2.0767, 0.4272, mu)", mu.size,
         lambda: native.lognormal_pvalue_less(15.0, 2.0767, 0.4272, mu),
         lambda: [native.lognormal_pvalue_less(15.0, 2.0767, 0.4272, v) for v in mu.tolist()]),
        ("students_t_cdf(7, t)", t.size,
         lambda: native.students_t_cdf(7.0, t),
         lambda: [native.students_t_cdf(7.0, v) for v in t.tolist()]),
    ]
    print(f"Python: a loop of scalar calls against one vector call (fastest of {ROUNDS} "
          "interleaved rounds, us per value)")
    print(f"{'call':<48} {'values':>7} {'loop':>10} {'vector':>10} {'loop/vector':>12}")
    for label, size, vector, loop in cases:
        if np.asarray(loop()).tobytes() != np.asarray(vector()).tobytes():
            sys.exit(f"{label}: the loop and the vector call differ")
        loop_best = vector_best = float("inf")
        for _ in range(ROUNDS):
            loop_best = min(loop_best, elapsed(loop))
            vector_best = min(vector_best, elapsed(vector))
        print(f"{label:<48} {size:>7} {1e6 * loop_best / size:>10.2f} "
              f"{1e6 * vector_best / size:>10.2f} {loop_best / vector_best:>12.3f}")


if __name__ == "__main__":
    main()
