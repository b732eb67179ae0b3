# The cost of the R call path: 1,000 values of Land's H through the package's .Call routine
# from R, against the same 1,000 values computed by native calls in land_bench.
#
# Usage: Rscript bench/r_vs_native.R <path to land_bench> [rounds]
# The package must be installed where R finds it (make bench sets R_LIBS to build/Rlib).
# Each round times the R loop, the user function land_h (when the package has it) and the
# native row in turn, so that all three see the same machine load. The fastest round of
# each is reported: on a shared machine the other rounds measure the neighbours as well.

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 1L) stop("usage: Rscript bench/r_vs_native.R <land_bench> [rounds]")
bench <- args[[1L]]
rounds <- if (length(args) > 1L) as.integer(args[[2L]]) else 5L

# The inputs of land_bench's r_path row, built by the same arithmetic: s from 0.1 to 4,
# nu cycling through 2, 4, 9, 29, 99, the level alternating in blocks of five.
i <- 0:999
s <- 0.1 + 3.9 * i / 999
nu <- c(2, 4, 9, 29, 99)[i %% 5 + 1]
p <- ifelse((i %/% 5) %% 2 == 1, 0.95, 0.05)

ns <- asNamespace("Velbrook")
lands_C <- get("lands_C", envir = ns)
land_h <- if (exists("land_h", envir = ns, inherits = FALSE)) get("land_h", envir = ns)

# Sums in input order, as the native side sums (sum() would accumulate in extended precision).
ordered_sum <- function(values) {
  total <- 0
  for (v in values) total <- total + v
  total
}

elapsed <- function(expr) {
  start <- proc.time()[["elapsed"]]
  value <- expr
  list(seconds = proc.time()[["elapsed"]] - start, value = value)
}

# One native measurement: land_bench's r_path row as CSV; its label holds the native sum.
native_run <- function() {
  csv <- tempfile(fileext = ".csv")
  on.exit(unlink(csv))
  status <- system2(bench, c("--benchmark_filter=^r_path/", paste0("--benchmark_out=", csv),
                             "--benchmark_out_format=csv"), stdout = FALSE, stderr = FALSE)
  if (status != 0L) stop("land_bench failed with status ", status)
  lines <- readLines(csv)
  header <- grep("^name,", lines, value = TRUE)[1L]
  row <- read.csv(text = c(header, grep("^\"r_path/", lines, value = TRUE)[1L]),
                  check.names = FALSE)
  unit <- c(ns = 1e-9, us = 1e-6, ms = 1e-3, s = 1)[[row$time_unit]]
  list(seconds = row$real_time * unit, value = as.numeric(sub("^sum=", "", row$label)))
}

times <- list(r = numeric(), user = numeric(), native = numeric())
for (round in seq_len(rounds)) {
  r <- elapsed(ordered_sum(vapply(seq_along(s), function(k) lands_C(s[k], nu[k], p[k]), 0)))
  times$r[round] <- r$seconds
  if (!is.null(land_h)) {
    user <- elapsed(ordered_sum(land_h(nu + 1, s, p)))
    times$user[round] <- user$seconds
  }
  native <- native_run()
  times$native[round] <- native$seconds
}

show <- function(x) paste(sprintf("%.3f", x), collapse = ", ")
same <- function(a) if (identical(a, native$value)) "identical" else "DIFFERENT"
cat("1,000 values of Land's H: from R (one call each) against native land::H calls\n")
cat(sprintf("  native land::H        %.3f s  (rounds: %s)\n", min(times$native), show(times$native)))
cat(sprintf("  Velbrook:::lands_C    %.3f s  (rounds: %s)  ratio %.3f, sum %s\n", min(times$r),
            show(times$r), min(times$r) / min(times$native), same(r$value)))
if (!is.null(land_h)) {
  cat(sprintf("  land_h (vectorised)   %.3f s  (rounds: %s)  ratio %.3f, sum %s\n",
              min(times$user), show(times$user), min(times$user) / min(times$native),
              same(user$value)))
}
cat(sprintf("  sum of the 1,000 values: %.17g\n", native$value))

# The call path alone: the same loop with s = 0, which H rejects before any computation.
empty <- elapsed(for (round in 1:100) for (k in seq_along(s)) lands_C(0, nu[k], p[k]))
cat(sprintf("  the R call path alone (H returning NaN at once): %.2f us per call\n",
            empty$seconds * 1e6 / 1e5))
