# Speed-up of land_h over forked workers: the 2,160-value table of H and 10,000 values, at 1,
# 2, 4, 8 and all cores (at most 15), and small jobs against the serial run.
#
# Usage: Rscript bench/parallel_speedup.R [rounds]
# The package must be installed where R finds it (make bench sets R_LIBS to build/Rlib).
# Each round times every number of cores in turn, so that all see the same machine load, and
# the medians over the rounds are reported. The speed-up at k cores is the median serial time
# over the median time at k; its efficiency is the speed-up over k. Every parallel result is
# compared with the serial one, bit for bit.

library(Velbrook)
library(parallel)

args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args)) as.integer(args[[1L]]) else 5L
all_cores <- min(15L, detectCores())
cores <- unique(c(1L, 2L, 4L, 8L, all_cores))
cores <- cores[cores <= all_cores]

load_average <- function() {
  if (file.exists("/proc/loadavg")) {
    paste(strsplit(readLines("/proc/loadavg"), " ")[[1L]][1:3], collapse = " ")
  } else {
    "unknown"
  }
}
elapsed <- function(expr) {
  start <- Sys.time()
  force(expr)
  as.numeric(Sys.time() - start, units = "secs")
}

cat(sprintf("Parallel land_h: %d cores found, %d used at most; %d alternating rounds\n",
            detectCores(), all_cores, rounds))
cat(sprintf("load average at the start (1, 5, 15 min): %s\n\n", load_average()))

# What forking one worker costs this process (the caller's side of mcparallel), the figure
# behind the dispatcher's choice of how many processes a job is worth.
fork_ms <- vapply(1:20, function(i) {
  t <- elapsed(job <- mcparallel(NULL, mc.set.seed = FALSE))
  mccollect(job)
  1000 * t
}, 0)
cat(sprintf("forking one worker: median %.1f ms (of 20)\n\n", median(fork_ms)))

# Small jobs: never slower with cores = 8 than serially. Each size is timed in 30 alternating
# pairs; the ratio is of the medians.
cat("Small jobs, cores = 8 against serial (median of 30 alternating pairs)\n")
cat(sprintf("  %-30s %7s %10s %10s %7s\n", "values", "count", "serial ms", "8 cores ms", "ratio"))
small <- list(
  cheap = function(m) list(n = 4, s = seq(0.05, 0.3, length.out = m), p = 0.95),
  typical = function(m) list(n = 20, s = seq(0.5, 2, length.out = m), p = 0.95),
  costly = function(m) list(n = 1000, s = seq(3, 4, length.out = m), p = 0.05)
)
labels <- c(cheap = "n = 4, s 0.05-0.3 (~0.2 ms)", typical = "n = 20, s 0.5-2 (~1 ms)",
            costly = "n = 1000, s 3-4 (~6 ms)")
for (kind in names(small)) {
  for (m in c(1, 4, 16, 64, 256)) {
    job <- small[[kind]](m)
    pairs <- if (kind == "costly" && m > 16) 5L else 30L
    t1 <- t8 <- numeric(pairs)
    for (r in seq_len(pairs)) {
      t1[r] <- elapsed(a <- land_h(job$n, job$s, job$p))
      t8[r] <- elapsed(b <- land_h(job$n, job$s, job$p, cores = 8))
      stopifnot(identical(a, b))
    }
    cat(sprintf("  %-30s %7d %10.2f %10.2f %7.2f\n", labels[[kind]], m,
                1000 * median(t1), 1000 * median(t8), median(t1) / median(t8)))
  }
}
cat("\n")

# The two large jobs.
i <- 0:9999
jobs <- list(
  table = list(
    label = "2,160-value table: n in 3, 5, 10, 20, 50, 100, 200, 500, 1000; 120 s in 0.1-4; p 0.05, 0.95",
    run = function(k) land_h_table(n = c(3, 5, 10, 20, 50, 100, 200, 500, 1000),
                                   s = seq(0.1, 4, length.out = 120), p = c(0.05, 0.95),
                                   cores = k)$H),
  values = list(
    label = "10,000 values: n cycling through the 9 sizes, s evenly 0.1-4, p alternating 0.05, 0.95",
    run = function(k) land_h(c(3, 5, 10, 20, 50, 100, 200, 500, 1000)[i %% 9 + 1],
                             0.1 + 3.9 * i / 9999, c(0.05, 0.95)[(i %/% 9) %% 2 + 1],
                             cores = k))
)
targets <- list(table = c("8" = 0.75), values = c("8" = 0.8, "15" = 0.7))

for (name in names(jobs)) {
  job <- jobs[[name]]
  times <- matrix(NA_real_, rounds, length(cores), dimnames = list(NULL, cores))
  loads <- character(rounds)
  reference <- NULL
  for (r in seq_len(rounds)) {
    loads[r] <- strsplit(load_average(), " ")[[1L]][1L]
    for (k in cores) {
      times[r, as.character(k)] <- elapsed(h <- job$run(k))
      if (is.null(reference)) reference <- h
      if (!identical(h, reference)) stop("cores = ", k, " changed the values")
    }
  }
  med <- apply(times, 2, median)
  cat(job$label, "\n")
  cat(sprintf("  %5s %10s %9s %10s %8s   %s\n", "cores", "median s", "speed-up", "efficiency",
              "target", "rounds (s)"))
  for (k in cores) {
    key <- as.character(k)
    speedup <- med[["1"]] / med[[key]]
    target <- targets[[name]][key]
    cat(sprintf("  %5d %10.3f %9.2f %10.2f %8s   %s\n", k, med[[key]], speedup, speedup / k,
                if (is.na(target)) "" else sprintf(">= %.2f", target),
                paste(sprintf("%.3f", times[, key]), collapse = " ")))
  }
  cat(sprintf("  load average (1 min) at the start of each round: %s\n", paste(loads, collapse = " ")))
  cat("  values identical to the serial run at every number of cores\n\n")
}
cat(sprintf("load average at the end (1, 5, 15 min): %s\n", load_average()))
