# R's non-detect methods against the native library's: the censored fit, robust ROS, and the
# limits by both methods, the bootstrap's at the same seeds. R reproduces the library's
# MRG32k3a streams word for word and its rules of drawing and rejection, so the two
# bootstraps draw the same replicates; they differ only in the last bits of the normal
# quantiles, logs and sums, and the limits agree to rounding. R's one registered routine
# cannot reach these functions, so a small program of the native build
# (tests/agreement/censored_driver.cpp) answers for the library; make r-test names it in
# VELBROOK_CENSORED_DRIVER (helper-native-drivers.R: skipped where it is unset).

# The samples of test-censored.R, and one with a single non-detect among many values.
native_samples <- list(
  list(x = c(1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10),
       nd = c(TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, TRUE)),
  list(x = c(0.2, 0.2, 0.35, 0.2, 0.51, 0.2, 0.27, 1.9, 0.2, 0.73, 0.44, 3.1),
       nd = c(1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0) == 1),
  list(x = c(2, 2, 2.5, 5, 4, 2, 5, 9, 2, 5), nd = c(1, 1, 0, 1, 0, 1, 1, 0, 1, 1) == 1),
  list(x = c(1200, 850, 3100, 2000, 640, 5200, 500, 990), nd = c(1, 0, 0, 1, 0, 0, 1, 0) == 1),
  list(x = c(0.3, 0.5, 0.45, 0.9, 50, 0.2, 0.7), nd = c(0, 1, 0, 0, 1, 1, 0) == 1),
  list(x = c(8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09, 5.70, 15.57,
             6.68, 8.15, 0.5),
       nd = c(rep(FALSE, 14), TRUE)))

# A sample as the driver reads it: a non-detect is <DL.
sample_words <- function(s) {
  paste(ifelse(s$nd, "<", ""), sprintf("%.17g", s$x), sep = "", collapse = " ")
}

relative <- function(r, native) abs(r - native) / max(abs(native), 1e-300)

censored_driver <- function() native_driver("VELBROOK_CENSORED_DRIVER")

test_that("R's censored fit and robust ROS are the library's to 1e-13", {
  answers <- driver_answers(censored_driver(), vapply(native_samples, sample_words, ""))
  for (i in seq_along(native_samples)) {
    s <- native_samples[[i]]
    parts <- strsplit(answers[i], ";")[[1]]
    fit <- strsplit(parts[1], ",")[[1]]
    expect_identical(fit[4], "ok")
    ros <- Velbrook:::censored_ros(s$x, s$nd)
    r_fit <- Velbrook:::censored_mle_logs(log(s$x), s$nd, ros)
    native <- list(meanlog = as.numeric(fit[1]), sdlog = as.numeric(fit[2]),
                   loglik = as.numeric(fit[3]),
                   position = as.numeric(strsplit(parts[2], " ")[[1]]),
                   completed = as.numeric(strsplit(parts[3], " ")[[1]]))
    mine <- list(meanlog = r_fit$meanlog, sdlog = r_fit$sdlog, loglik = r_fit$loglik,
                 position = ros$position, completed = ros$completed)
    for (what in names(native)) {
      err <- max(abs(mine[[what]] - native[[what]]) / pmax(abs(native[[what]]), 1))
      expect_lt(err, 1e-13, label = sprintf("%s of sample %d (error %.3g)", what, i, err))
    }
  }
})

# Measured: within 7e-15 relative for both methods, the bootstrap's Monte Carlo standard
# errors (differences of two drawn values) within 1e-13.
test_that("R's limits by ROS-Land and by the bootstrap at a seed are the library's to 1e-12", {
  grid <- expand.grid(sample = seq_along(native_samples),
                      stat = c("mean", "percentile", "exceedance"),
                      method = c("ros-land", "mle-bootstrap"),
                      side = c("upper", "lower", "two-sided"), stringsAsFactors = FALSE)
  grid$conf <- rep(c(0.95, 0.9), length.out = nrow(grid))
  grid$seed <- rep(c(1, 77, 2^40), length.out = nrow(grid))
  # The first sample at the default replicates, the others at fewer.
  grid$replicates <- ifelse(grid$sample == 1, 5000, 1000)
  parameter <- function(stat, s) {
    switch(stat, mean = 0, percentile = 0.95, exceedance = stats::median(s$x))
  }
  requests <- vapply(seq_len(nrow(grid)), function(i) {
    g <- grid[i, ]
    s <- native_samples[[g$sample]]
    sprintf("%s %.17g %s %s %.17g %d %.0f | %s", g$stat, parameter(g$stat, s), g$method,
            g$side, g$conf, g$replicates, g$seed, sample_words(s))
  }, "")
  answers <- strsplit(driver_answers(censored_driver(), requests), ",")
  alternative <- c(upper = "less", lower = "greater", "two-sided" = "two.sided")
  for (i in seq_len(nrow(grid))) {
    g <- grid[i, ]
    s <- native_samples[[g$sample]]
    native <- answers[[i]]
    # The statuses of the limits computed (the library's exact functions mark the open end
    # 0 or Inf of a one-sided interval of the percentile as underflow or overflow).
    computed <- c(lower = g$side != "upper", upper = g$side != "lower")
    expect_true(all(native[c(6, 7)][computed] == "ok"), label = paste(native[6:7], collapse = " "))
    expect_identical(native[10:11], c(g$method, as.character(sum(s$nd))))
    args <- list(s$x, censored = s$nd, conf.level = g$conf, alternative = alternative[[g$side]],
                 method = g$method, seed = g$seed, replicates = g$replicates)
    f <- switch(g$stat, mean = land_ci, percentile = percentile_ci, exceedance = exceedance_ci)
    if (g$stat != "mean") args <- c(args[1], parameter(g$stat, s), args[-1])
    r <- suppressWarnings(do.call(f, args))
    mine <- c(r$estimate[[1]], r$conf.int[1:2], r$fit$meanlog, r$fit$sdlog)
    theirs <- as.numeric(native[c(1:3, 8:9)])
    label <- sprintf("%s of sample %d by %s, %s at %g, seed %.0f", g$stat, g$sample, g$method,
                     g$side, g$conf, g$seed)
    for (j in seq_along(mine)) {
      err <- if (mine[j] == theirs[j]) 0 else relative(mine[j], theirs[j])
      expect_lt(err, 1e-12, label = sprintf("%s: value %d, R %.17g, native %.17g", label, j,
                                            mine[j], theirs[j]))
    }
    if (g$method == "mle-bootstrap") {
      mc <- as.numeric(native[4:5])
      expect_equal(unname(r$mc.error), mc, tolerance = 1e-11, label = label)
    }
  }
})
