# The EN 689 test of compliance: the statistical test's decision on samples just either side
# of the critical value U_T (taken from the 30-digit references, not from the code), the
# preliminary test's three outcomes and its boundaries, the report and the errors.

# A sample of n whose logarithms have mean ybar and standard deviation s to rounding.
sample_with <- function(n, ybar, s) {
  z <- qnorm(ppoints(n))
  exp(ybar + s * (z - mean(z)) / sd(z))
}

test_that("the statistical test decides compliance exactly when U_R >= U_T", {
  # U_T = tolerance_factor(n, 0.95, 0.70) from /usr/bin/python3 tools/exposure_reference.py
  # (section en689); the OELV puts U_R 1e-7 above or below it.
  cases <- read.table(header = TRUE, text = "
    n  ybar  s    U_T
    6  0.5   0.8  2.186744961285488
    15 -1    1.7  1.9165272950179301
    30 3     0.3  1.8202779644464489
  ")
  for (i in seq_len(nrow(cases))) {
    k <- cases[i, ]
    x <- sample_with(k$n, k$ybar, k$s)
    for (side in c(-1, 1)) {
      oelv <- exp(k$ybar + (k$U_T + side * 1e-7) * k$s)
      fit <- en689_test(x, oelv)
      label <- sprintf("n = %d, U_R = U_T %s 1e-7", k$n, if (side > 0) "+" else "-")
      expect_identical(fit$decision, if (side > 0) "compliance" else "non-compliance",
                       label = label)
      expect_equal(fit$statistic[["U_R"]], k$U_T + side * 1e-7, tolerance = 1e-9, label = label)
      expect_equal(fit$critical.value[["U_T"]], k$U_T, tolerance = 1e-13, label = label)
    }
  }
})

test_that("the preliminary test: compliance, non-compliance and more measurements needed", {
  # OELV 10: the fractions are 0.1, 0.15 and 0.2 for 3, 4 and 5 results. A result equal
  # to the fraction of the OELV is not below it, and one equal to the OELV does not exceed
  # it.
  cases <- list(
    list(x = c(0.2, 0.99, 0.5), decision = "compliance"),
    list(x = c(0.2, 1, 0.5), decision = "more measurements needed"),
    list(x = c(0.2, 10, 0.5), decision = "more measurements needed"),
    list(x = c(0.2, 10.01, 0.5), decision = "non-compliance"),
    list(x = c(1.49, 0.1, 0.3, 1.2), decision = "compliance"),
    list(x = c(1.5, 0.1, 0.3, 1.2), decision = "more measurements needed"),
    list(x = c(1.5, 12, 0.3, 11), decision = "non-compliance"),
    list(x = c(1.99, 0.1, 0.3, 1.2, 1.9), decision = "compliance"),
    list(x = c(2, 0.1, 0.3, 1.2, 1.9), decision = "more measurements needed"),
    list(x = c(2, 0.1, 0.3, 1.2, 100), decision = "non-compliance"))
  for (case in cases) {
    expect_identical(en689_test(case$x, 10)$decision, case$decision,
                     label = paste(format(case$x), collapse = ", "))
  }
  # Equal results are no obstacle to the preliminary test.
  expect_identical(en689_test(rep(0.5, 3), 10)$decision, "compliance")
})

test_that("the report gives the figures, the decision and its meaning", {
  cases <- list(
    list(fit = en689_test(sample_with(6, 0.5, 0.8), exp(0.5 + 2.5 * 0.8)),
         lines = c("U_R = (log(OELV) - meanlog)/sdlog = 2.5",
                   "U_T = 2.187, the tolerance factor for n = 6, 95th percentile, 70 percent confidence",
                   "decision: compliance",
                   "U_R >= U_T: with at least 70 percent confidence, fewer than 5 percent of the exposures exceed the OELV.")),
    list(fit = en689_test(sample_with(6, 0.5, 0.8), exp(0.5 + 2 * 0.8)),
         lines = c("decision: non-compliance",
                   sprintf("(the upper tolerance limit of the 95th percentile, %s, exceeds the OELV)",
                           format(exp(0.5 + 2.186744961285488 * 0.8), digits = 4)))),
    list(fit = en689_test(c(0.2, 0.99, 0.5), 10),
         lines = c("n = 3, OELV = 10, largest result = 0.99",
                   "the preliminary test for 3 results: every result below 0.1 x OELV = 1",
                   "decision: compliance", "All 3 results are below 0.1 x OELV.")),
    list(fit = en689_test(c(1.5, 12, 0.3, 11), 10),
         lines = c("decision: non-compliance", "Results 2 and 4 (12, 11) exceed the OELV.")),
    list(fit = en689_test(c(2, 0.1, 0.3, 1.2, 1.9), 10),
         lines = "decision: more measurements needed"))
  for (case in cases) {
    printed <- capture.output(print(case$fit))
    expect_identical(printed, format(case$fit))
    # The sentence of meaning is wrapped to the width of the console.
    text <- paste(printed, collapse = " ")
    for (line in case$lines) {
      expect_true(grepl(line, text, fixed = TRUE), label = line)
    }
  }
  expect_true(any(grepl("EN 689 statistical test", capture.output(print(cases[[1]]$fit)))))
  expect_true(any(grepl("EN 689 preliminary test", capture.output(print(cases[[3]]$fit)))))
})

test_that("broom's tidy() reads the statistic, the number of results and the method", {
  skip_if_not_installed("broom")
  tidied <- broom::tidy(en689_test(sample_with(6, 0.5, 0.8), exp(0.5 + 2.5 * 0.8)))
  expect_equal(unname(tidied$statistic), 2.5, tolerance = 1e-12)
  expect_identical(unname(tidied$parameter), 6L)
  expect_identical(tidied$method, "EN 689 statistical test of compliance with the OELV")
})

test_that("bad input is an error naming the argument", {
  cases <- list(
    list(call = quote(en689_test(c(1, 2), 10)),
         msg = "'x' must have at least 3 usable values, not 2"),
    list(call = quote(en689_test(c(1, 2, 3))),
         msg = "'oelv' is missing: give the occupational exposure limit value, on the scale of x"),
    list(call = quote(en689_test(c(1, 2, 3), NA)),
         msg = "'oelv' must be a single positive finite number, the occupational exposure limit value"),
    list(call = quote(en689_test(c(1, 2, 3), 0)),
         msg = "'oelv' must be a single positive finite number, the occupational exposure limit value"),
    list(call = quote(en689_test(c(1, 2, 3), -5)),
         msg = "'oelv' must be a single positive finite number, the occupational exposure limit value"),
    list(call = quote(en689_test(c(1, 2, 3), c(5, 6))),
         msg = "'oelv' must be a single positive finite number, the occupational exposure limit value"),
    list(call = quote(en689_test(c(1, NA, 2, 3), 5)),
         msg = "'x' contains missing values; use na.rm = TRUE to drop them"),
    list(call = quote(en689_test(c(1, 0, 2, 3), 5)),
         msg = "'x' must contain only positive finite values, but x[2] is 0"),
    list(call = quote(en689_test(rep(2, 6), 5)),
         msg = "'x' has all values equal: the standard deviation of its logarithms is 0"))
  for (case in cases) {
    expect_condition_at(case$call, case$msg)
  }
  expect_identical(en689_test(c(0.2, NA, 0.99, 0.5), 10, na.rm = TRUE)$decision, "compliance")
})
