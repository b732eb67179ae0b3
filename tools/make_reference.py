#!/usr/bin/python3
"""Reference values for the native accuracy tests, from the definitions alone.

Everything here is computed in mpmath with 40 significant digits and written with 25, from
the mathematics of Land's method, not from the library's algorithm. Each family of
functions has its module in tools/reference/, which says how its values are computed:
students_t (Student's t), tilted (Land's tilted t distribution, its quantiles, the unbiased
region and the distribution function), land_h (Land's H, the UMPU pair, the closed form for
n = 3), pvalue (the p-values of Land's test), power (the power of the one-sided test) and
edge (deep tails and the ends of the range); common holds the root finders they share. This
driver lists the rows, computes them and writes the table.

For each value the script also writes its conditioning, which the tests use to bound the
error where conditioning dominates: dt/dp (one over the density in t) for quantiles; for
the unbiased region the sum of dt/dp at both limits; for H, dx*/dp and 1/g'(x*), the
factors by which an error in the probability or in evaluating Land's equation g moves its
root x* (Land's equation is nearly flat far left of 0, at small p and large s). For the
distribution function and the p-values it writes the change that a relative change of the
arguments makes, |t dF/dt| + |b dF/db| and |x0 dP/dx0| + |s dP/ds|: an argument rounded by
one unit moves the value by that times 2^-53.

The arguments are doubles, and the values are those at exactly those doubles (mpmath takes
a Python float exactly); arguments are written with repr(), which reads back to the same
double. The table is written to the file given by --out; a cache of finished rows
(--cache) lets an interrupted run resume.

Needs Debian's python3 and python3-mpmath. Run from the package root (make reference does
this, with its cache in build/; about three hours with 4 processes on a busy machine):
    /usr/bin/python3 tools/make_reference.py --jobs 4 --out tests/native/data/reference.csv
and to recompute every 25th row of the table at 60 digits as a check of its digits:
    /usr/bin/python3 tools/make_reference.py --jobs 4 --verify 25 --out tests/native/data/reference.csv
"""

import argparse
import json
import multiprocessing
import os
import sys

import mpmath as mp
from mpmath import mpf

from reference import (edge, land_h, noncentral_t, power, precision, pvalue, students_t,
                       tilted)

# The function of each row kind, from the families' own tables.
ROWS = {}
for family in (students_t, tilted, land_h, pvalue, power, edge, noncentral_t):
    ROWS.update(family.ROWS)


# ---------------------------------------------------------------------------------------
# Rows: kind, three arguments, three values (unused ones empty)

def fmt(v):
    return "" if v is None else mp.nstr(v, precision.OUT_DIGITS, min_fixed=1, max_fixed=0)


def tasks():
    """Every row of the table, in its order."""
    return (students_t.tasks() + land_h.nu2_tasks() + tilted.quantile_tasks() +
            tilted.region_tasks() + land_h.tasks() + land_h.umpu_tasks() + tilted.cdf_tasks() +
            pvalue.tasks() + pvalue.umpu_tasks() + power.tasks() + students_t.huge_nu_tasks() +
            edge.tasks() + noncentral_t.tasks())


def compute(task):
    kind, args = task[0], [x for x in task[1:] if x is not None]
    mp.mp.dps = precision.WORK_DIGITS
    if kind not in ROWS:
        raise ValueError(kind)
    v = ROWS[kind](*args)
    return task, [fmt(x) for x in v]


def compute_verify(task):
    precision.WORK_DIGITS = precision.VERIFY_DIGITS
    power.POWER_DIGITS = power.POWER_VERIFY_DIGITS
    return compute(task)


def verify(path, every, jobs):
    """Recomputes a sample of the table with more digits: the values must agree to far more
    digits than a double holds."""
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or line.startswith("kind,"):
                continue
            cells = line.rstrip("\n").split(",")
            rows.append(cells)
    sample = rows[::every]
    tasks_ = [(c[0],) + tuple(float(x) if x else None for x in c[1:4]) for c in sample]
    with multiprocessing.Pool(jobs) as pool:
        results = pool.map(compute_verify, tasks_)
    mp.mp.dps = precision.VERIFY_DIGITS
    # The conditioning columns of the roots are central differences, good to a few digits
    # only; they are held to that.
    differenced = {"H": (2, 3), "H_nu2": (2,), "umpu_lower": (2,), "umpu_upper": (2,),
                   "pvalue_umpu": (1,), "H_tail": (2, 3), "umpu_tail_lower": (2,),
                   "umpu_tail_upper": (2,), "noncentral_t_cdf": (2,),
                   "noncentral_t_quantile": (1,), "noncentral_t_delta": (1,), "exceedance": (2, 3)}
    worst = {False: mpf(0), True: mpf(0)}
    # The powers are computed with fewer digits and carry their own error bound (value 4):
    # the two computations must agree within it.
    budgeted = 0
    for cells, (task, values) in zip(sample, results):
        if task[0] in ("power_less", "power_greater"):
            for i in (0, 1, 2):
                d = abs(mpf(cells[4 + i]) - mpf(values[i]))
                if d > mpf(cells[7]):
                    budgeted += 1
                    print(f"{task} value {i + 1}: difference {mp.nstr(d, 3)} beyond the bound "
                          f"{cells[7]}", file=sys.stderr)
            continue
        for i, (old, new) in enumerate(zip(cells[4:8], values)):
            if old and new:
                d = abs(mpf(old) - mpf(new)) / max(abs(mpf(new)), mpf(10) ** -300)
                rough = i in differenced.get(task[0], ())
                if d > worst[rough]:
                    worst[rough] = d
                    print(f"{task} value {i + 1}: relative difference {mp.nstr(d, 3)}",
                          file=sys.stderr)
    print(f"{len(sample)} rows recomputed at {precision.VERIFY_DIGITS} digits; largest relative "
          f"difference {mp.nstr(worst[False], 3)} in the values, {mp.nstr(worst[True], 3)} in "
          f"the differenced conditioning columns; {budgeted} powers beyond their error bound")
    return 0 if (worst[False] < mpf(10) ** -20 and worst[True] < mpf(10) ** -8 and
                 budgeted == 0) else 1


def key(task):
    return json.dumps([task[0]] + [repr(x) for x in task[1:]])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--cache", default=None, help="finished rows, one JSON line each")
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--only", default=None, help="compute only this row kind (for trials)")
    ap.add_argument("--verify", type=int, default=0, metavar="K",
                    help="recompute every K-th row of --out at %d digits and report the "
                         "largest relative difference, instead of computing" % precision.VERIFY_DIGITS)
    args = ap.parse_args()
    if args.verify:
        return verify(args.out, args.verify, args.jobs)
    cache_path = args.cache or args.out + ".cache"

    done = {}
    if os.path.exists(cache_path):
        with open(cache_path) as f:
            for line in f:
                rec = json.loads(line)
                done[rec["key"]] = rec["values"]
    todo = [t for t in tasks() if key(t) not in done and (args.only is None or t[0] == args.only)]
    print(f"{len(done)} rows cached, {len(todo)} to compute", file=sys.stderr)

    with open(cache_path, "a") as cache:
        if args.jobs > 1:
            pool = multiprocessing.Pool(args.jobs)
            results = pool.imap_unordered(compute, todo)
        else:
            results = map(compute, todo)
        for i, (task, values) in enumerate(results, 1):
            done[key(task)] = values
            cache.write(json.dumps({"key": key(task), "values": values}) + "\n")
            cache.flush()
            if i % 50 == 0:
                print(f"{i}/{len(todo)}", file=sys.stderr)

    missing = [t for t in tasks() if key(t) not in done]
    if missing:
        print(f"{len(missing)} rows still missing; output not written", file=sys.stderr)
        return 1
    with open(args.out, "w") as out:
        out.write("# Reference values for the native accuracy tests, computed from the definitions\n")
        out.write(f"# in mpmath {mp.__version__} with {precision.WORK_DIGITS} significant digits, written with {precision.OUT_DIGITS}.\n")
        out.write("# Generated by: /usr/bin/python3 tools/make_reference.py --jobs 4 "
                  "--out tests/native/data/reference.csv\n")
        out.write("# Columns: kind,a1,a2,a3,v1,v2,v3,v4. Arguments are doubles; the values are:\n")
        out.write("#   t_cdf            nu, t            P(T <= t)\n")
        out.write("#   t_quantile       nu, p            t, dt/dp\n")
        out.write("#   tilted_quantile  nu, b, p         t, dt/dp\n")
        out.write("#   region           nu, b, alpha     t1, t2, dt1/dp + dt2/dp (one over the densities in t)\n")
        out.write("#   H                n, s, p          H, x* (the root of Land's equation g), dx*/dp, 1/g'(x*)\n")
        out.write("#   H_nu2            s, p             H(3, s, p) from the closed form, x*, 1/g'(x*)\n")
        out.write("#   umpu_lower       n, s, conf       lower member of the UMPU H pair, x*, 1/g'(x*)\n")
        out.write("#   umpu_upper       n, s, conf       upper member of the UMPU H pair, x*, 1/g'(x*)\n")
        out.write("#   tilted_cdf       nu, b, t         P(T <= t), P(T > t), |t dF/dt| + |b dF/db|\n")
        out.write("#   pvalue           n, ybar, s       p-values at mu = 1: less, greater, two-sided, "
                  "|x0 dP/dx0| + |s dP/ds| of the one-sided\n")
        out.write("#   pvalue_umpu      n, ybar, s       UMPU p-value at mu = 1, |x0 dP/dx0| + |s dP/ds|, "
                  "pi/2 - |angle| of the region's other end\n")
        out.write("#   power_less       n, sigma, ratio  power of the test with alternative mean < mu0 at conf 0.95, 0.99, 0.999, error bound of all three\n")
        out.write("#   power_greater    n, sigma, ratio  the same for the alternative mean > mu0 (computed with %d digits)\n" % power.POWER_DIGITS)
        out.write("#   region_tail      nu, b, alpha     as region, at small levels\n")
        out.write("#   umpu_tail_lower  n, s, conf       as umpu_lower, at levels near 1\n")
        out.write("#   umpu_tail_upper  n, s, conf       as umpu_upper, at levels near 1\n")
        out.write("#   tilted_tail      nu, b, p         t, dt/dp at levels in the deep tails\n")
        out.write("#   H_tail           n, s, p          as H, at levels in the deep tails\n")
        out.write("#   tilted_cdf_edge  nu, b, t         as tilted_cdf, at many degrees of freedom, large "
                  "tilts and the ends of the range\n")
        out.write("#   pvalue_edge      n, ybar, s       p-values at mu = 1 there: less, greater, "
                  "|x0 dP/dx0| + |s dP/ds|\n")
        out.write("#   noncentral_t_cdf       nu, delta, t  P(T <= t), P(T > t), "
                  "|t dF/dt| + |delta dF/ddelta| of the smaller\n")
        out.write("#   noncentral_t_quantile  nu, delta, p  t, dt/dp\n")
        out.write("#   noncentral_t_delta     nu, t, p      delta with P(T <= t) = p, "
                  "|d delta/dp|\n")
        out.write("#   percentile_factor      n, p, conf    factor K of the percentile's upper "
                  "limit exp(ybar + K s) at conf (the tolerance factor of coverage p), and of "
                  "its lower limit\n")
        out.write("#   exceedance             n, ybar, s    fraction above 1: upper and lower "
                  "limit at conf %g, |ybar d/dybar| + |s d/ds| of each\n" % noncentral_t.EXC_CONF)
        out.write("kind,a1,a2,a3,v1,v2,v3,v4\n")
        for t in tasks():
            args_ = ["" if x is None else repr(x) for x in t[1:]]
            out.write(",".join([t[0]] + args_ + done[key(t)]) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
