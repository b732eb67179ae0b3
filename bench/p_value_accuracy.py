#!/usr/bin/python3
"""Accuracy of R's p-values (land_ci_summary(..., mu =)) against the exact p-values.

The exact p-value is one value of the tilted t distribution function (the native
lognormal_pvalue_less / _greater / _two_sided, which integrate the smaller tail directly and
agree with the definition in 40-digit arithmetic), so it does not share the error of R's
root search over the level. Three grids:

  above    mu at the upper limit at confidence 1 - tail ("less"): the lower tail, resolved
           relatively by the native routine
  below    mu at the lower limit at confidence 1 - tail ("greater"): a tail accumulated up
           towards 1, so small p-values are bounds below the accuracy floor
  small s  mu at t0 = sqrt(n) (ybar - log mu) / s from -4 to 2.5, all three alternatives,
           sdlog from 1e-12 to 1e-3: Student's t with a bounded correction, the root search,
           or NA

For each it prints the worst relative error of the values returned, how many results were
bounds or NA, and whether every bound holds (a "below" bound at or above the exact value).

Run from the package root after `make install python` (about 10 minutes on 4 cores):
    PYTHONPATH=build/python R_LIBS=build/Rlib /usr/bin/python3 bench/p_value_accuracy.py
"""

import csv
import io
import itertools
import math
import subprocess

import velbrook.native as native

R_SCRIPT = r"""
suppressPackageStartupMessages(library(Velbrook))
cases <- read.csv(file("stdin"), colClasses = "character")
one <- function(i) {
  n <- as.numeric(cases$n[i]); s <- as.numeric(cases$s[i]); alt <- cases$alternative[i]
  mu <- if (cases$kind[i] == "limit") {
    side <- if (alt == "less") 2L else 1L
    suppressWarnings(land_ci_summary(n, 0, s, conf.level = 1 - as.numeric(cases$tail[i]),
                                     alternative = alt)$conf.int[side])
  } else {
    exp(-as.numeric(cases$t0[i]) * s / sqrt(n))
  }
  if (!is.finite(mu) || mu <= 0) return(NULL)
  fit <- suppressWarnings(land_ci_summary(n, 0, s, alternative = alt, mu = mu))
  data.frame(grid = cases$grid[i], n = n, s = s, alternative = alt, mu = sprintf("%.17g", mu),
             p = sprintf("%.17g", fit$p.value),
             bound = if (is.null(fit$p.value.bound)) "" else fit$p.value.bound)
}
out <- do.call(rbind, parallel::mclapply(seq_len(nrow(cases)), one, mc.cores = 4,
                                         mc.preschedule = FALSE))
write.csv(out, stdout(), row.names = FALSE)
"""

NS = [3, 5, 10, 30, 100, 300, 1000, 3000, 1e4]
SS = [0.01, 0.1, 0.5, 1, 2, 5, 10, 20]
TAILS = [1e-4, 1e-6, 1e-8, 1e-10, 1e-12, 1e-14]


def cases():
    for n, s, tail in itertools.product(NS, SS, TAILS):
        yield dict(grid="above", kind="limit", n=n, s=s, tail=tail, t0="", alternative="less")
        yield dict(grid="below", kind="limit", n=n, s=s, tail=tail, t0="", alternative="greater")
    for n, s, t0, alt in itertools.product([3, 10, 100, 1000, 1e4], [1e-12, 1e-9, 1e-6, 1e-4, 1e-3],
                                           [-4, -1, 2.5], ["less", "greater", "two.sided"]):
        yield dict(grid="small s", kind="t0", n=n, s=s, tail="", t0=t0, alternative=alt)


def exact(alternative, n, s, mu):
    f = {"less": native.lognormal_pvalue_less, "greater": native.lognormal_pvalue_greater,
         "two.sided": native.lognormal_pvalue_two_sided}[alternative]
    return f(n, 0.0, s, mu)


def main():
    buf = io.StringIO()
    fields = ["grid", "kind", "n", "s", "tail", "t0", "alternative"]
    writer = csv.DictWriter(buf, fieldnames=fields)
    writer.writeheader()
    for case in cases():
        writer.writerow({k: repr(v) if isinstance(v, float) else v for k, v in case.items()})
    out = subprocess.run(["Rscript", "-e", R_SCRIPT], input=buf.getvalue(), capture_output=True,
                         text=True, check=True).stdout
    stats = {}
    for row in csv.DictReader(io.StringIO(out)):
        g = stats.setdefault(row["grid"], dict(values=0, worst=0.0, where="", bounds=0,
                                               broken=0, na=0))
        n, s, mu = float(row["n"]), float(row["s"]), float(row["mu"])
        truth = exact(row["alternative"], n, s, mu)
        p = float("nan") if row["p"] == "NA" else float(row["p"])
        if row["bound"]:
            g["bounds"] += 1
            holds = p >= truth if row["bound"] == "below" else p <= truth
            g["broken"] += not holds
        elif math.isnan(p):
            g["na"] += 1
        else:
            g["values"] += 1
            rel = abs(p - truth) / truth
            if rel > g["worst"]:
                g["worst"], g["where"] = rel, f"n = {n:g}, s = {s:g}, {row['alternative']}, p = {truth:.3g}"
    print(f"{'grid':8} {'values':>6} {'worst relative error':>21}  {'bounds':>6} {'broken':>6} {'NA':>4}  worst at")
    for name, g in stats.items():
        print(f"{name:8} {g['values']:6d} {g['worst']:21.2e}  {g['bounds']:6d} {g['broken']:6d} {g['na']:4d}  {g['where']}")


if __name__ == "__main__":
    main()
