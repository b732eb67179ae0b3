# The exposure statistics: tolerance factors, the percentile's limits and the exceedance
# fraction's limits against 30-digit references (/usr/bin/python3
# tools/exposure_reference.py, whose sections the tables below copy) and published tables;
# the closed form at coverage 0.5, the mirror in coverage and confidence, the duality of the
# two statistics; recycling, printing, tables and errors.

conc <- c(8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09, 5.70, 15.57,
          6.68, 8.15, 5.56)

test_that("tolerance factors match their 30-digit references from n = 3 to 2000 and the printed tables", {
  # Section "tolerance". Measured: within 2e-15 of every one.
  ref <- read.table(header = TRUE, text = "
    n coverage conf K
    3 0.95 0.95 7.6559001331533374
    4 0.95 0.95 5.143874860989299
    5 0.95 0.95 4.2026807412561774
    10 0.95 0.95 2.9109634130781664
    20 0.95 0.95 2.3960016837521694
    50 0.95 0.95 2.0649934177439753
    100 0.95 0.95 1.9265388505123151
    300 0.95 0.95 1.7996419304741281
    1000 0.95 0.95 1.7272632696712738
    2000 0.95 0.95 1.7025636048242849
    3 0.9 0.7 2.2200806333579919
    10 0.9 0.7 1.5863437655573234
    30 0.9 0.7 1.4326013080368031
    100 0.9 0.7 1.3582231480117802
    1000 0.9 0.7 1.3044786911963145
    2000 0.9 0.7 1.2976474467228003
    3 0.99 0.99 23.895563349392767
    7 0.99 0.99 6.4119433507591964
    25 0.99 0.99 3.6010880136458743
    200 0.99 0.99 2.6786014855750848
    2000 0.99 0.99 2.429739475912802
    15 0.9 0.95 2.0683720992923081
    15 0.99 0.9 3.2118158497223606
    8 0.95 0.99 4.2852520791788267
    3.5 0.95 0.95 6.0315730509900528
  ")
  got <- tolerance_factor(ref$n, ref$coverage, ref$conf)
  for (i in seq_len(nrow(ref))) {
    expect_equal(got[i], ref$K[i], tolerance = 1e-13, label = sprintf(
      "K(n = %g, coverage = %g, conf = %g) = %.17g", ref$n[i], ref$coverage[i], ref$conf[i],
      got[i]))
  }
  # The one-sided factors at 95% coverage and 95% confidence as tables of normal tolerance
  # factors print them, to their 3 decimals.
  printed <- c("3" = 7.656, "4" = 5.144, "5" = 4.203, "6" = 3.708, "7" = 3.399, "8" = 3.187,
               "9" = 3.031, "10" = 2.911, "15" = 2.566, "20" = 2.396, "25" = 2.292,
               "30" = 2.220)
  expect_equal(round(tolerance_factor(as.numeric(names(printed))), 3), unname(printed))
})

test_that("EN 689's U_T for 6 to 30 results matches the references and the standard's table", {
  # Section "en689": tolerance_factor(n, 0.95, 0.70). The standard tabulates U_T to 3
  # decimals.
  ref <- c(2.186744961285488, 2.120081577134015, 2.0716965699146504, 2.0346940403809467,
           2.0053069930190889, 1.981292117934329, 1.9612242412741563, 1.9441512482223695,
           1.9294109332915144, 1.9165272950179301, 1.9051486449473832, 1.8950090255020524,
           1.8859032579060589, 1.8776702899654713, 1.870181776768775, 1.8633340617401427,
           1.8570424264568763, 1.851236890014393, 1.8458590889710537, 1.8408599250190461,
           1.8361977673500368, 1.8318370619458511, 1.8277472435564245, 1.823901875699833,
           1.8202779644464489)
  standard <- c(2.187, 2.120, 2.072, 2.035, 2.005, 1.981, 1.961, 1.944, 1.929, 1.917, 1.905,
                1.895, 1.886, 1.878, 1.870, 1.863, 1.857, 1.851, 1.846, 1.841, 1.836, 1.832,
                1.828, 1.824, 1.820)
  got <- tolerance_factor(6:30, 0.95, 0.70)
  expect_equal(got, ref, tolerance = 1e-13)
  expect_equal(round(got, 3), standard)
})

test_that("tolerance factors meet the closed form at coverage 0.5 and the mirror in coverage and confidence", {
  # At coverage 0.5 the noncentrality is 0: K = qt(conf, n - 1) / sqrt(n), Student's t,
  # which R gives to the last digits. Mirror: K(n, 1 - c, 1 - q) = -K(n, c, q), the other
  # tail of the distribution (-T has noncentrality -delta).
  grid <- expand.grid(n = c(3, 4.5, 12, 400), conf = c(0.05, 0.7, 0.95, 0.999))
  for (i in seq_len(nrow(grid))) {
    g <- grid[i, ]
    label <- sprintf("n = %g, conf = %g", g$n, g$conf)
    expect_equal(tolerance_factor(g$n, 0.5, g$conf), qt(g$conf, g$n - 1) / sqrt(g$n),
                 tolerance = 1e-13, label = label)
    for (coverage in c(0.1, 0.9, 0.999)) {
      expect_equal(tolerance_factor(g$n, 1 - coverage, 1 - g$conf),
                   -tolerance_factor(g$n, coverage, g$conf), tolerance = 1e-13,
                   label = paste(label, "coverage =", coverage))
    }
  }
})

test_that("tolerance_factor() recycles like pnorm(), keeps attributes and gives NA for NA", {
  k10 <- tolerance_factor(10)
  expect_identical(tolerance_factor(c(a = 10, b = 20), 0.95, c(0.95, 0.9)),
                   c(a = k10, b = tolerance_factor(20, 0.95, 0.9)))
  expect_identical(dim(tolerance_factor(matrix(c(3, 5, 10, 20), 2))), c(2L, 2L))
  expect_identical(tolerance_factor(c(10, NA), c(0.95, 0.9)), c(k10, NA))
  expect_identical(tolerance_factor(10, NA), NA_real_)
  expect_identical(tolerance_factor(numeric(0)), numeric(0))
})

test_that("percentile limits are exp(ybar + s K) with the reference factors, on each side", {
  # Section "percentile": factor = t'_level(n - 1, z_p sqrt(n)) / sqrt(n). The upper limit at
  # confidence q takes the level q, the lower 1 - q, the equal-tailed pair (1 -+ q)/2.
  ybar <- 1.3
  s <- 0.7
  limit <- function(factor) exp(ybar + s * factor)
  cases <- list(
    list(n = 5, p = 0.95, conf = 0.95, alternative = "greater",
         expected = c(limit(0.81777863518243454), Inf)),
    list(n = 12, p = 0.1, conf = 0.95, alternative = "less",
         expected = c(0, limit(-0.75412270137199405))),
    list(n = 12, p = 0.1, conf = 0.95, alternative = "greater",
         expected = c(limit(-2.210131608196558), Inf)),
    list(n = 30, p = 0.95, conf = 0.95, alternative = "two.sided",
         expected = limit(c(1.1821187258034845, 2.3507797643762465))),
    list(n = 8, p = 0.99, conf = 0.9, alternative = "less",
         expected = c(0, limit(3.78254896187612))))
  for (case in cases) {
    fit <- percentile_ci_summary(case$n, ybar, s, case$p, case$conf, case$alternative)
    expect_equal(as.vector(fit$conf.int), case$expected, tolerance = 1e-13,
                 label = sprintf("n = %g, p = %g, %s", case$n, case$p, case$alternative))
    expect_equal(fit$estimate[[1]], exp(ybar + qnorm(case$p) * s), tolerance = 1e-15)
  }
  # From the data: the 90th percentile of the example at 95%, and the same from its exact
  # summaries.
  y <- log(conc)
  from_data <- percentile_ci(conc, p = 0.9)
  expect_equal(from_data$conf.int[2], exp(mean(y) + 2.0683720992923081 * sd(y)),
               tolerance = 1e-13)
  for (alternative in c("less", "greater", "two.sided")) {
    expect_identical(percentile_ci(conc, 0.9, 0.8, alternative)$conf.int,
                     percentile_ci_summary(15, mean(y), sd(y), 0.9, 0.8, alternative)$conf.int)
  }
  # Rescaling the data rescales the limits.
  expect_equal(as.vector(percentile_ci(1e3 * conc, alternative = "two")$conf.int),
               1e3 * as.vector(percentile_ci(conc, alternative = "two")$conf.int),
               tolerance = 1e-13)
})

test_that("exceedance limits match their references, one-sided and equal-tailed", {
  # Section "exceedance": Phi(delta / sqrt(n)) at the delta where P(T <= t) = level, with
  # t = sqrt(n) (ybar - log(limit)) / s: the upper limit at confidence q is the row at level
  # 1 - q, the lower limit the row at q. Fractions from 3e-9 to 0.98; measured: within
  # 7e-16, and 2.4e-14 for the fraction of 3e-9.
  ref <- read.table(header = TRUE, text = "
    n ybar s limit level bound
    15 2.0767 0.4272 12 0.05 0.33533023787890317
    15 2.0767 0.4272 12 0.95 0.072338459250056581
    6 -1.6 0.8 1 0.3 0.067347675261265188
    3 0 1 1 0.05 0.8288566370045559
    50 1 2 150 0.05 0.055532319335177298
    1000 0 1 0.135 0.05 0.98179679133030713
    1000 0 1 0.135 0.95 0.97206064774152869
    20 0 0.5 55 0.05 3.0324656282305819e-9
    10 1 0.6 4 0.05 0.47893260235411709
    10 1 0.6 4 0.95 0.11438303387013767
  ")
  for (i in seq_len(nrow(ref))) {
    k <- ref[i, ]
    upper <- k$level < 0.5
    fit <- exceedance_ci_summary(k$n, k$ybar, k$s, k$limit,
                                 if (upper) 1 - k$level else k$level,
                                 if (upper) "less" else "greater")
    got <- if (upper) fit$conf.int[2] else fit$conf.int[1]
    expect_equal(got, k$bound, tolerance = 1e-13, label = sprintf(
      "the %s limit at n = %g, ybar = %g, s = %g, limit = %g: %.17g",
      if (upper) "upper" else "lower", k$n, k$ybar, k$s, k$limit, got))
    expect_identical(as.vector(if (upper) fit$conf.int[1] else fit$conf.int[2]),
                     if (upper) 0 else 1)
    expect_equal(fit$estimate[[1]], pnorm((k$ybar - log(k$limit)) / k$s), tolerance = 1e-15)
  }
  # The equal-tailed interval at 0.9 is the pair at levels 0.95 and 0.05.
  two <- exceedance_ci_summary(15, 2.0767, 0.4272, 12, 0.9, "two-sided")$conf.int
  expect_equal(as.vector(two), c(0.072338459250056581, 0.33533023787890317), tolerance = 1e-13)
  # At the limit exp(ybar) the estimate is 1/2 exactly.
  expect_identical(exceedance_ci_summary(10, 1, 0.6, exp(1))$estimate[[1]], 0.5)
  # Data and their exact summaries, and the limit rescaled with the data.
  y <- log(conc)
  expect_identical(exceedance_ci(conc, 12, alternative = "two")$conf.int,
                   exceedance_ci_summary(15, mean(y), sd(y), 12, alternative = "two")$conf.int)
  expect_equal(exceedance_ci(7 * conc, 84)$conf.int, exceedance_ci(conc, 12)$conf.int,
               tolerance = 1e-12)
})

test_that("the exceedance fraction's limit u of L is where the (1 - u)-percentile's limit is L", {
  # The same noncentral t answers both: its noncentrality (exceedance) and its quantile
  # (percentile) are solved separately, so each checks the other. For the upper limits
  # U(fraction above L) = u exactly when U((1 - u)-quantile) = L, and the same for the lower.
  cases <- list(list(x = conc, limit = 12, conf = 0.95), list(x = conc, limit = 20, conf = 0.7),
                list(x = c(0.3, 2.2, 0.8, 5.1), limit = 9, conf = 0.99))
  for (case in cases) {
    for (alternative in c("less", "greater")) {
      side <- if (alternative == "less") 2L else 1L
      u <- exceedance_ci(case$x, case$limit, case$conf, alternative)$conf.int[side]
      back <- percentile_ci(case$x, 1 - u, case$conf, alternative)$conf.int[side]
      expect_equal(back, case$limit, tolerance = 1e-11, label = sprintf(
        "n = %d, limit = %g, %s at %g", length(case$x), case$limit, alternative, case$conf))
    }
  }
})

test_that("print() names the limit, its side, its level and the statistic", {
  # The limits printed come from the references: the 90th percentile's factor for n = 15
  # (section "tolerance"), Student's t for the median, the exceedance limit of the
  # published summaries (section "exceedance").
  y <- log(concentrations)
  shown <- function(v) format(v, digits = 7)
  cases <- list(
    list(fit = percentile_ci(concentrations, p = 0.9),
         lines = c(paste("95 percent upper confidence limit for the 90th percentile:",
                         shown(exp(mean(y) + 2.0683720992923081 * sd(y)))),
                   "90th percentile ")),
    list(fit = percentile_ci(concentrations, p = 0.5, conf.level = 0.9, alternative = "greater"),
         lines = paste("90 percent lower confidence limit for the 50th percentile:",
                       shown(exp(mean(y) + qt(0.1, 14) / sqrt(15) * sd(y))))),
    list(fit = percentile_ci(concentrations, p = 0.999, alternative = "two.sided"),
         lines = "95 percent equal-tailed confidence interval for the 99.9th percentile:"),
    list(fit = percentile_ci(concentrations, p = 0.01),
         lines = "1st percentile "),
    list(fit = percentile_ci(concentrations, p = 0.02),
         lines = "2nd percentile "),
    list(fit = percentile_ci(concentrations, p = 0.12),
         lines = "12th percentile "),
    list(fit = percentile_ci(concentrations, p = 1 - 0.79),  # 100 p = 20.999999999999996
         lines = "21st percentile "),
    list(fit = exceedance_ci_summary(15, 2.0767, 0.4272, limit = 12),
         lines = c(paste("95 percent upper confidence limit for the fraction above 12:",
                         shown(0.33533023787890317)),
                   "data:  meanlog = 2.0767, sdlog = 0.4272, limit = 12")),
    list(fit = exceedance_ci(concentrations, limit = 12, alternative = "two.sided"),
         lines = c("95 percent equal-tailed confidence interval for the fraction above 12:",
                   "data:  concentrations, limit = 12")))
  for (case in cases) {
    printed <- capture.output(print(case$fit))
    for (line in case$lines) {
      expect_true(line %in% printed, label = line)
    }
    expect_false(any(grepl("alternative hypothesis", printed)))
  }
  # The mean's statement is unchanged.
  expect_output(print(land_ci(concentrations, alternative = "less")),
                "95 percent upper confidence limit for the mean: 10.95848", fixed = TRUE)
})

test_that("tolerance_table() lays out the grid and its published layout", {
  tab <- tolerance_table(n = c(10, 3, 10), coverage = c(0.95, 0.9), conf.level = 0.7)
  expect_s3_class(tab, "tolerance_table")
  expect_identical(tab$n, c(3, 10, 3, 10))
  expect_identical(tab$coverage, c(0.9, 0.9, 0.95, 0.95))
  expect_equal(tab$K[tab$n == 10 & tab$coverage == 0.95], 2.0053069930190889, tolerance = 1e-13)
  wide <- as.matrix(tab)
  expect_identical(dimnames(wide), list(n = c("3", "10"), "coverage/confidence" = c("90/70", "95/70")))
  expect_identical(wide[, "95/70"], c("3" = tab$K[3], "10" = tab$K[4]))
  default <- formals(tolerance_table)
  expect_identical(range(eval(default$n)), c(3, 1000))
  expect_identical(eval(default$coverage), c(0.9, 0.95, 0.99))
  expect_identical(eval(default$conf.level), c(0.7, 0.9, 0.95, 0.99))
})

test_that("a level or a size beyond the noncentral t computation gives NA with a warning naming the cause", {
  # Tails below 1e-280 are not computed, so levels below 1e-250 are refused.
  cause <- "its level 1e-300 lies below 1e-250, beyond the reach of the noncentral t computation"
  cases <- list(
    list(call = quote(tolerance_factor(c(10, 20), 0.95, c(0.9, 1e-300))),
         msg = paste0("1 of 2 tolerance factors could not be computed (first: n = 20, coverage = 0.95, conf.level = 1e-300: ",
                      cause, "); NaN returned")),
    list(call = quote(percentile_ci_summary(10, 0, 1, conf.level = 1e-300)),
         msg = paste0("the upper limit could not be computed for n = 10, sdlog = 1: ", cause, "; it is NA")),
    list(call = quote(exceedance_ci_summary(10, 0, 1, 2, conf.level = 1e-300, alternative = "greater")),
         msg = paste0("the lower limit could not be computed for n = 10: ", cause, "; it is NA")))
  # Beyond about n = 5e9 the chi law of s / sigma is so narrow that the integrand's rounding
  # keeps the quadrature from its tolerance.
  cases <- c(cases, list(list(call = quote(tolerance_factor(1e12)),
    msg = "1 of 1 tolerance factors could not be computed (first: n = 1e+12, coverage = 0.95, conf.level = 0.95: the noncentral t quadrature did not reach its tolerance); NaN returned")))
  for (case in cases) {
    expect_condition_at(case$call, case$msg, "warning")
  }
  expect_identical(suppressWarnings(tolerance_factor(c(10, 20), 0.95, c(0.9, 1e-300)))[2], NaN)
  expect_identical(suppressWarnings(percentile_ci_summary(10, 0, 1, conf.level = 1e-300))$conf.int[2],
                   NA_real_)
})

test_that("bad input is an error naming the argument", {
  cases <- list(
    list(call = quote(percentile_ci(conc, p = 1)),
         msg = "'p' must be a single number strictly between 0 and 1"),
    list(call = quote(percentile_ci(conc, p = 0)),
         msg = "'p' must be a single number strictly between 0 and 1"),
    list(call = quote(percentile_ci(conc, p = 95)),
         msg = "'p' must be a single number strictly between 0 and 1"),
    list(call = quote(percentile_ci(c(1, 2))), msg = "'x' must have at least 3 usable values, not 2"),
    list(call = quote(percentile_ci(c(1, -2, 3))),
         msg = "'x' must contain only positive finite values, but x[2] is -2"),
    list(call = quote(percentile_ci(conc, conf.level = 1)),
         msg = "'conf.level' must be a single number strictly between 0 and 1"),
    list(call = quote(percentile_ci(conc, alternative = "upper")),
         msg = "'alternative' must be one of \"less\", \"greater\" or \"two.sided\""),
    list(call = quote(percentile_ci_summary(2, 1, 1)),
         msg = "'n' must be a single whole number of at least 3"),
    list(call = quote(percentile_ci_summary(10, 1, 0)),
         msg = "'sdlog' must be a single positive finite number"),
    list(call = quote(exceedance_ci(conc, 0)),
         msg = "'limit' must be a single positive finite number, on the scale of the data"),
    list(call = quote(exceedance_ci(conc, -3)),
         msg = "'limit' must be a single positive finite number, on the scale of the data"),
    list(call = quote(exceedance_ci(conc, NA)),
         msg = "'limit' must be a single positive finite number, on the scale of the data"),
    list(call = quote(exceedance_ci(conc)),
         msg = "'limit' is missing: give the exposure limit, on the scale of the data"),
    list(call = quote(exceedance_ci(c(1, 2), 3)),
         msg = "'x' must have at least 3 usable values, not 2"),
    list(call = quote(exceedance_ci_summary(10, 1, 0.5)),
         msg = "'limit' is missing: give the exposure limit, on the scale of the data"),
    list(call = quote(exceedance_ci_summary(10, Inf, 0.5, 3)),
         msg = "'meanlog' must be a single finite number"),
    list(call = quote(exceedance_ci(rep(3, 5), 3)),
         msg = "'x' has all values equal: the standard deviation of its logarithms is 0"),
    list(call = quote(tolerance_factor(2)), msg = "'n' must be finite and at least 3"),
    list(call = quote(tolerance_factor(10, 1)), msg = "'coverage' must lie strictly between 0 and 1"),
    list(call = quote(tolerance_factor(10, 0.9, 0)),
         msg = "'conf.level' must lie strictly between 0 and 1"),
    list(call = quote(tolerance_factor("10")), msg = "'n' must be numeric"),
    list(call = quote(tolerance_table(n = numeric(0))),
         msg = "'n' must be a non-empty numeric vector without missing values"),
    list(call = quote(tolerance_table(coverage = c(0.9, NA))),
         msg = "'coverage' must be a non-empty numeric vector without missing values"))
  for (case in cases) {
    expect_condition_at(case$call, case$msg)
  }
})
