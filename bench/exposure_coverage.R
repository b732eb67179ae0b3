# The coverage of the exact exposure limits, by simulation: for each sample size n and log
# standard deviation sigma, `samples` lognormal samples (meanlog 0; the limits are
# equivariant under a change of scale, so it does not matter) and the share of them whose
# limit lies on the right side of the truth:
#  - the upper tolerance limit exp(ybar + K s), K = tolerance_factor(n, 0.95, conf), at
#    conf 0.95 and at 0.70 (EN 689's), against the true 95th percentile exp(1.645 sigma);
#  - the upper limit of the exceedance fraction at 0.95 (exceedance_ci_summary) of limits
#    with true fractions 0.01 and 0.20 above them. (At 0.05 the limit is the true 95th
#    percentile, and the exceedance limit covers exactly when the 95% tolerance limit does:
#    the upper limit of the (1 - u)-quantile at u, the exceedance fraction's upper limit, is
#    the limit itself.)
# Each has its Monte Carlo standard error sqrt(c (1 - c) / samples) beside it. The cells run
# on `cores` forked processes (parallel::mclapply); each cell has its own seed, so the figures
# do not depend on the number of processes.
#
#   R_LIBS=build/Rlib Rscript bench/exposure_coverage.R [samples] [cores]   # after make install
#
# prints a Markdown table (doc/exposure-coverage.md holds its output).

library(Velbrook)
args <- commandArgs(trailingOnly = TRUE)
samples <- if (length(args) >= 1L) as.integer(args[1]) else 10000L
cores <- if (length(args) >= 2L) as.integer(args[2]) else 4L
sizes <- c(3, 5, 10, 20, 50)
sigmas <- c(0.5, 1, 2, 3)
coverage <- 0.95
fractions <- c(0.01, 0.20)
cells <- expand.grid(n = sizes, sigma = sigmas)

cell <- function(i) {
  n <- cells$n[i]
  sigma <- cells$sigma[i]
  set.seed(20261220 + i)
  percentile <- stats::qnorm(coverage) * sigma  # the true 95th percentile, on the log scale
  limits <- exp(stats::qnorm(fractions, lower.tail = FALSE) * sigma)
  k95 <- tolerance_factor(n, coverage, 0.95)
  k70 <- tolerance_factor(n, coverage, 0.70)
  hits <- matrix(FALSE, samples, 4L)
  for (j in seq_len(samples)) {
    y <- stats::rnorm(n, 0, sigma)
    ybar <- mean(y)
    s <- stats::sd(y)
    ucl <- vapply(limits, function(l) exceedance_ci_summary(n, ybar, s, l)$conf.int[2], 0)
    hits[j, ] <- c(ybar + k95 * s >= percentile, ybar + k70 * s >= percentile,
                   ucl >= fractions)
  }
  colMeans(hits)
}

started <- Sys.time()
found <- parallel::mclapply(seq_len(nrow(cells)), cell, mc.cores = cores)
minutes <- as.numeric(difftime(Sys.time(), started, units = "mins"))
found <- do.call(rbind, found)

# A coverage over m samples with its Monte Carlo standard error.
shown <- function(c, m = samples) {
  sprintf("%.4f (%.4f)", c, sqrt(c * (1 - c) / m))
}
cat(sprintf("%s samples per cell, %d processes, %.1f minutes\n\n", format(samples, big.mark = ","),
            cores, minutes))
cat("| n | sigma | tolerance limit, 95% | tolerance limit, 70% | exceedance limit, fraction 0.01 | exceedance limit, fraction 0.20 |\n")
cat("|---:|---:|---:|---:|---:|---:|\n")
row <- function(first, second, values, m) {
  cat(sprintf("| %s | %s | %s |\n", first, second,
              paste(vapply(values, shown, "", m = m), collapse = " | ")))
}
for (i in seq_len(nrow(cells))) {
  row(format(cells$n[i]), format(cells$sigma[i]), found[i, ], samples)
}
row("all", "", colMeans(found), samples * nrow(cells))
