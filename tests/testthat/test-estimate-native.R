# R's unbiased estimate against the native library's (land::lognormal_estimate): R sums
# Finney's series on the log scale, the library in double-double arithmetic, independently.
# R's one registered routine cannot reach the library's estimate, so a small program built
# with the native tests (tests/agreement/estimate_driver.cpp) answers for it; make r-test
# names it in VELBROOK_ESTIMATE_DRIVER (helper-native-drivers.R: skipped where it is unset).

estimate_driver <- function() native_driver("VELBROOK_ESTIMATE_DRIVER")

# The library's estimate and the name of its status for each row of (n, meanlog, sdlog).
native_estimates <- function(driver, cases) {
  requests <- sprintf("%.17g,%.17g,%.17g", cases$n, cases$meanlog, cases$sdlog)
  fields <- strsplit(driver_answers(driver, requests), ",")
  data.frame(estimate = as.numeric(vapply(fields, `[`, "", 1)),
             status = vapply(fields, `[`, "", 2), stringsAsFactors = FALSE)
}

r_estimate <- function(n, meanlog, sdlog) {
  # The limits of these samples may lie beyond the double range too; only the estimate is
  # compared here.
  unname(suppressWarnings(land_ci_summary(n, meanlog, sdlog))$estimate)
}

test_that("R's estimate is the library's over a grid reaching both ends of the double range", {
  driver <- estimate_driver()
  # Each (n, sdlog) with meanlog 1 and with the meanlog that puts the estimate near 1.1e307
  # and near 9e-308; n = 1e6, sdlog = 37 is the estimate that a plain sum overflows.
  cases <- read.table(header = TRUE, text = "
    n      meanlog     sdlog
    3      1           0.4272
    3      706.94      0.4272
    3      -707.06     0.4272
    3      1           10
    3      -716.42     10
    3      364.43      300
    3      -12248.41   1e4
    5      1           2
    5      705.74      2
    15     1           0.4272
    15     -710.49     3
    100    1           1
    100    517.63      30
    1e4    1           0.01
    1e4    1           37
    1e4    -1351.45    37
    1e6    1           37
    1e6    22.97       37
    1e6    -376720.78  1000
    1e15   -93         40
    1e15   -1507       40
  ")
  native <- native_estimates(driver, cases)
  expect_identical(native$status, rep("ok", nrow(cases)))
  eps <- .Machine$double.eps
  for (i in seq_len(nrow(cases))) {
    k <- cases[i, ]
    r <- r_estimate(k$n, k$meanlog, k$sdlog)
    # R's estimate is exp(meanlog + log g): it carries the rounding of that sum, half an ulp
    # of |meanlog + log g| (7.9e-14 next to the ends of the double range), and that of
    # log g, which the sum of its terms' logarithms gathers (measured 3.9 eps log g at
    # n = 1e6, sdlog = 1000, with 3.8e5 terms; 0.7 eps log g at n = 3, sdlog = 1e4). For
    # the samples of practice, where both logarithms are small, that is within 1e-14.
    log_estimate <- log(native$estimate[i])
    log_g <- log_estimate - k$meanlog
    budget <- 1e-14 + eps * (abs(log_estimate) / 2 + 8 * log_g)
    expect_lte(abs(r / native$estimate[i] - 1), budget, label = sprintf(
      "n = %g, meanlog = %g, sdlog = %g: R %.17g, native %.17g", k$n, k$meanlog, k$sdlog, r,
      native$estimate[i]))
    if (abs(log_estimate) < 20 && log_g < 20) {
      expect_lte(abs(r / native$estimate[i] - 1), 1e-14)
    }
  }
})

test_that("R and the library agree on the estimates they cannot give as numbers", {
  driver <- estimate_driver()
  # Beyond the largest double (Inf), below the smallest (0), and a series that peaks
  # beyond 2^24 terms (NA in R, NaN natively).
  cases <- read.table(header = TRUE, stringsAsFactors = FALSE, text = "
    n    meanlog  sdlog  status              r
    15   709      2      overflow            Inf
    15   -800     0.5    underflow           0
    1e6  -7e7     1e5    series_unconverged  NA
  ")
  native <- native_estimates(driver, cases)
  expect_identical(native$status, cases$status)
  for (i in seq_len(nrow(cases))) {
    k <- cases[i, ]
    expect_identical(r_estimate(k$n, k$meanlog, k$sdlog), as.numeric(k$r))
    expect_identical(is.nan(native$estimate[i]), is.na(k$r))
  }
})
