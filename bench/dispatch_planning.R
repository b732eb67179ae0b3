# How soon land_h's forked workers get to work on long vectors: the time from the call until
# the caller, having probed, planned and forked every worker, starts on its own share; the
# number and sizes of the tasks; and the caller's peak memory. The values themselves are not
# computed: the call is stopped at that point, which ends its workers and removes its claims.
#
# Usage: Rscript bench/dispatch_planning.R [rounds] [cores] [lengths...]
# (defaults: 3 rounds, cores 2 and 8, lengths 1e5, 1e6 and 1e7). The package must be installed
# where R finds it (make bench sets R_LIBS to build/Rlib). The vectors are those of the report
# that found the planning slow: n cycling through 5, 10, 20, 50 and s through 1,000 values
# from 0.1 to 2, at p = 0.95.

library(Velbrook)

args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args) >= 1L) as.integer(args[[1L]]) else 3L
cores <- if (length(args) >= 2L) as.integer(strsplit(args[[2L]], ",")[[1L]]) else c(2L, 8L)
lengths_tried <- if (length(args) >= 3L) as.numeric(args[-(1:2)]) else c(1e5, 1e6, 1e7)

load_average <- function() {
  if (file.exists("/proc/loadavg")) {
    paste(strsplit(readLines("/proc/loadavg"), " ")[[1L]][1:3], collapse = " ")
  } else {
    "unknown"
  }
}

# Runs land_h(n, s, 0.95, cores = k) up to the caller's own share of the work; returns the
# seconds it took to get there, the task sizes and the peak of R's vector heap in MB.
reach <- function(n, s, k) {
  caller <- Sys.getpid()
  reached <- new.env()
  at_share <- substitute(if (Sys.getpid() == caller) {
    assign("time", Sys.time(), envir = reached)
    assign("sizes", lengths(tasks), envir = reached)
    stop("reached")
  }, list(caller = caller, reached = reached))
  suppressMessages(trace("claim_tasks", at_share, where = asNamespace("Velbrook"), print = FALSE))
  on.exit(suppressMessages(untrace("claim_tasks", where = asNamespace("Velbrook"))))
  gc(reset = TRUE)
  start <- Sys.time()
  stopped <- tryCatch(land_h(n, s, 0.95, cores = k), error = function(e) conditionMessage(e))
  if (!identical(stopped, "reached")) stop("the call did not reach its workers: ", stopped)
  peak <- gc()["Vcells", "max used"] * 8 / 2^20
  list(seconds = as.numeric(reached$time - start, units = "secs"), sizes = reached$sizes,
       peak = peak)
}

cat(sprintf("land_h on long vectors, up to the caller's own share; %d rounds, median\n", rounds))
cat(sprintf("load average at the start (1, 5, 15 min): %s\n\n", load_average()))
cat(sprintf("  %10s %5s %10s %10s %7s %14s %10s %12s\n", "values", "cores", "reached s",
            "us/value", "tasks", "task sizes", "peak MB", "peak/vector"))
for (len in lengths_tried) {
  n <- rep(c(5, 10, 20, 50), length.out = len)
  s <- rep(seq(0.1, 2, length.out = 1000), length.out = len)
  for (k in cores) {
    runs <- lapply(seq_len(rounds), function(r) reach(n, s, k))
    seconds <- median(vapply(runs, `[[`, 0, "seconds"))
    sizes <- runs[[1L]]$sizes
    peak <- median(vapply(runs, `[[`, 0, "peak"))
    cat(sprintf("  %10.0f %5d %10.3f %10.3f %7d %14s %10.0f %12.1f\n", len, k, seconds,
                1e6 * seconds / len, length(sizes),
                paste(range(sizes), collapse = "-"), peak, peak / (8 * len / 2^20)))
  }
}
cat(sprintf("\nload average at the end (1, 5, 15 min): %s\n", load_average()))
