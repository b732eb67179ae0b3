# The cost of the R call path: 1,000 values of Land's H through the package's .Call routine
# from R, against the same 1,000 values computed by native calls in land_bench.
#
# Usage: Rscript bench/r_vs_native.R <path to land_bench> [repetitions]
# The package must be installed where R finds it (make bench sets R_LIBS to build/Rlib).

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 1L) stop("usage: Rscript bench/r_vs_native.R <land_bench> [repetitions]")
bench <- args[[1L]]
reps <- if (length(args) > 1L) as.integer(args[[2L]]) else 3L

# The inputs of land_bench's r_path row, built by the same arithmetic: s from 0.1 to 4,
# nu cycling through 2, 4, 9, 29, 99, the level alternating in blocks of five.
i <- 0:999
s <- 0.1 + 3.9 * i / 999
nu <- c(2, 4, 9, 29, 99)[i %% 5 + 1]
p <- ifelse((i %/% 5) %% 2 == 1, 0.95, 0.05)

lands_C <- getFromNamespace("lands_C", "Velbrook")

# One pass: 1,000 calls, summed in input order as the native side sums them.
one_pass <- function() {
  total <- 0
  for (k in seq_along(s)) total <- total + lands_C(s[k], nu[k], p[k])
  total
}

r_seconds <- numeric(reps)
for (r in seq_len(reps)) {
  start <- proc.time()[["elapsed"]]
  r_sum <- one_pass()
  r_seconds[r] <- proc.time()[["elapsed"]] - start
}

# The native side: land_bench's r_path row, written as CSV. Its label holds the native sum.
csv <- tempfile(fileext = ".csv")
status <- system2(bench, c("--benchmark_filter=^r_path/", paste0("--benchmark_out=", csv),
                           "--benchmark_out_format=csv"), stdout = FALSE, stderr = FALSE)
if (status != 0L) stop("land_bench failed with status ", status)
lines <- readLines(csv)
header <- grep("^name,", lines, value = TRUE)[1L]
row <- grep("^\"r_path/", lines, value = TRUE)[1L]
native <- read.csv(text = c(header, row), check.names = FALSE)
unit <- c(ns = 1e-9, us = 1e-6, ms = 1e-3, s = 1)[[native$time_unit]]
native_seconds <- native$real_time * unit
native_sum <- as.numeric(sub("^sum=", "", native$label))

cat(sprintf("1,000 values of Land's H (Velbrook:::lands_C from R, land::H natively)\n"))
cat(sprintf("  R:      %.4f s per 1,000 calls (median of %d passes: %s)\n", median(r_seconds),
            reps, paste(sprintf("%.4f", r_seconds), collapse = ", ")))
cat(sprintf("  native: %.4f s per 1,000 calls (mean of %d iterations)\n", native_seconds,
            native$iterations))
cat(sprintf("  ratio R / native: %.3f\n", median(r_seconds) / native_seconds))
cat(sprintf("  sums: R %.17g, native %.17g (%s)\n", r_sum, native_sum,
            if (identical(r_sum, native_sum)) "identical" else "DIFFERENT"))
