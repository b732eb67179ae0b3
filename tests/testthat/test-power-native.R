# R's power_land_test() against the native library's power and sample size: two
# independent computations of the same integral (stats::integrate over R's H values, and
# the library's own quadrature with its own chi-squared tails and screening). R's one
# registered routine cannot reach the native power, so a small program built with the
# native tests (tests/agreement/power_driver.cpp) answers for the library; make r-test
# names it in VELBROOK_POWER_DRIVER (helper-native-drivers.R: skipped where it is unset).

power_driver <- function() native_driver("VELBROOK_POWER_DRIVER")

test_that("R and the native library give the same power to 1e-8", {
  driver <- power_driver()
  # Small and large n, sdlog from nearly normal to very skewed, ratios on both sides of 1,
  # ratio = 1 (the size), and levels above 0.99, where both screen the nodes with H at
  # 0.99; n = 3 at 0.999 has nodes whose H is beyond the method's reach. R cuts 1e-10
  # from each tail of the distribution of s, the library 1e-15, so R lies about 1e-10
  # below.
  cases <- read.table(header = TRUE, stringsAsFactors = FALSE, text = "
    n sdlog ratio conf alternative
    3   1    0.5  0.95  less
    3   0.7  1    0.999 less
    3   0.7  1    0.999 greater
    3   2.5  4    0.95  greater
    4   0.3  0.8  0.9   less
    5   2    0.2  0.95  less
    6   4    0.1  0.99  less
    8   1.2  1    0.9   less
    10  1    0.5  0.95  less
    10  0.5  2    0.95  greater
    12  0.05 0.97 0.95  less
    20  1    2    0.99  greater
    30  1.5  0.6  0.975 less
    30  0.25 1.1  0.8   greater
    50  3    0.3  0.95  less
    100 0.8  1.25 0.95  greater
    200 1    0.85 0.999 less
    500 0.4  1.05 0.9   greater
  ")
  requests <- sprintf("power,%s,%.17g,%.17g,%.17g,%.17g", cases$alternative, cases$n,
                      cases$sdlog, cases$ratio, cases$conf)
  native <- as.numeric(driver_answers(driver, requests))
  for (i in seq_len(nrow(cases))) {
    k <- cases[i, ]
    r <- power_land_test(k$n, k$sdlog, k$ratio, k$conf, alternative = k$alternative)$power
    expect_lt(abs(r - native[i]), 1e-8, label = sprintf(
      "n = %g, sdlog = %g, ratio = %g, conf.level = %g, %s: R %.12f, native %.12f",
      k$n, k$sdlog, k$ratio, k$conf, k$alternative, r, native[i]))
  }
})

test_that("R and the native library solve for the same n", {
  driver <- power_driver()
  # Plans whose answer is 3, a few, tens and over a hundred observations.
  plans <- read.table(header = TRUE, stringsAsFactors = FALSE, text = "
    sdlog ratio conf power alternative
    0.1   0.5   0.95 0.9   less
    0.5   2     0.95 0.9   greater
    0.3   0.8   0.95 0.9   less
    1     0.5   0.95 0.8   less
    0.8   1.5   0.9  0.95  greater
    2     0.3   0.99 0.9   less
  ")
  requests <- sprintf("sample_size,%s,%.17g,%.17g,%.17g,%.17g", plans$alternative,
                      plans$sdlog, plans$ratio, plans$conf, plans$power)
  native <- strsplit(driver_answers(driver, requests), ",")
  for (i in seq_len(nrow(plans))) {
    k <- plans[i, ]
    r <- power_land_test(sdlog = k$sdlog, ratio = k$ratio, conf.level = k$conf,
                         power = k$power, alternative = k$alternative)
    label <- sprintf("sdlog = %g, ratio = %g, conf.level = %g, power = %g, %s", k$sdlog,
                     k$ratio, k$conf, k$power, k$alternative)
    expect_equal(as.numeric(native[[i]][1]), r$n, label = label)
    expect_lt(abs(as.numeric(native[[i]][2]) - r$power), 1e-8, label = label)
  }
})
