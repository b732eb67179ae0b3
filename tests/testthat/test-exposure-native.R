# R's exposure statistics against the native library's: two computations of the same
# noncentral t (stats::integrate over R's chi law in R/noncentral_t.R, and the library's own
# quadrature and root finding). R's one registered routine cannot reach the native
# functions, so a small program built with the native tests (tests/agreement/
# exposure_driver.cpp) answers for the library; make r-test names it in
# VELBROOK_EXPOSURE_DRIVER (helper-native-drivers.R: skipped where it is unset).

# The driver's answers to requests, one per row of `args` (a data frame of numbers) for the
# function `name`, each a numeric vector (two numbers for an interval).
native_values <- function(name, args) {
  requests <- apply(args, 1L, function(a) paste(c(name, sprintf("%.17g", a)), collapse = ","))
  lapply(strsplit(driver_answers(native_driver("VELBROOK_EXPOSURE_DRIVER"), requests), ","),
         as.numeric)
}

# The relative difference of R's value from the library's, on the scale of the larger of
# |value| and `floor` (1 for values that cross 0, such as quantiles and noncentralities).
agreement <- function(r, native, floor = 0) {
  abs(r - native) / max(abs(native), floor)
}

test_that("R and the native library give the same tolerance factors to 1e-9, n from 3 to 1e5", {
  grid <- expand.grid(n = c(3, 3.5, 4, 5, 6, 8, 10, 15, 20, 30, 50, 100, 300, 1000, 2000, 1e4,
                            1e5),
                      coverage = c(0.5, 0.9, 0.95, 0.99), conf = c(0.05, 0.7, 0.9, 0.95, 0.99))
  native <- unlist(native_values("tolerance_factor", grid))
  r <- tolerance_factor(grid$n, grid$coverage, grid$conf)
  for (i in seq_len(nrow(grid))) {
    expect_lt(agreement(r[i], native[i], 1), 1e-9, label = sprintf(
      "K(n = %g, coverage = %g, conf = %g): R %.17g, native %.17g", grid$n[i],
      grid$coverage[i], grid$conf[i], r[i], native[i]))
  }
})

test_that("R and the native library give the same percentile and exceedance limits to 1e-9", {
  cases <- read.table(header = TRUE, text = "
    n    ybar   s     p     limit  conf
    3    0      1     0.95  1      0.95
    5    -1.2   2.5   0.9   0.05   0.9
    6    0.5    0.8   0.95  20     0.7
    15   2.0767 0.4272 0.95 12     0.95
    15   2.0767 0.4272 0.5  20     0.99
    30   1      0.3   0.99  4      0.95
    50   3      1.5   0.1   150    0.8
    200  -2     0.6   0.75  0.5    0.95
    1000 0      1     0.95  0.135  0.95
    20   0      0.5   0.999 55     0.95
  ")
  args <- function(third) data.frame(cases$n, cases$ybar, cases$s, third, cases$conf)
  native <- list(
    percentile_lcl = unlist(native_values("percentile_lcl", args(cases$p))),
    percentile_ucl = unlist(native_values("percentile_ucl", args(cases$p))),
    percentile_interval = native_values("percentile_interval", args(cases$p)),
    exceedance_lcl = unlist(native_values("exceedance_lcl", args(cases$limit))),
    exceedance_ucl = unlist(native_values("exceedance_ucl", args(cases$limit))),
    exceedance_interval = native_values("exceedance_interval", args(cases$limit)))
  for (i in seq_len(nrow(cases))) {
    k <- cases[i, ]
    label <- sprintf("n = %g, ybar = %g, s = %g, p = %g, limit = %g, conf = %g", k$n, k$ybar,
                     k$s, k$p, k$limit, k$conf)
    percentile <- function(alternative) {
      as.vector(percentile_ci_summary(k$n, k$ybar, k$s, k$p, k$conf, alternative)$conf.int)
    }
    exceedance <- function(alternative) {
      as.vector(exceedance_ci_summary(k$n, k$ybar, k$s, k$limit, k$conf, alternative)$conf.int)
    }
    r <- list(percentile_lcl = percentile("greater")[1], percentile_ucl = percentile("less")[2],
              percentile_interval = percentile("two.sided"),
              exceedance_lcl = exceedance("greater")[1], exceedance_ucl = exceedance("less")[2],
              exceedance_interval = exceedance("two.sided"))
    for (name in names(r)) {
      theirs <- if (is.list(native[[name]])) native[[name]][[i]] else native[[name]][i]
      for (j in seq_along(theirs)) {
        expect_lt(agreement(r[[name]][j], theirs[j]), 1e-9, label = sprintf(
          "%s (%d of %d) at %s: R %.17g, native %.17g", name, j, length(theirs), label,
          r[[name]][j], theirs[j]))
      }
    }
  }
})

test_that("R and the native library give the same noncentral t to 1e-9", {
  nct <- list(cdf = Velbrook:::noncentral_t_cdf, ccdf = Velbrook:::noncentral_t_ccdf,
              quantile = Velbrook:::noncentral_t_quantile, delta = Velbrook:::noncentral_t_delta)
  # (nu, delta, t) for the tails, (nu, delta, p) for the quantile, (nu, t, p) for delta.
  tails <- expand.grid(nu = c(2, 7.5, 49, 1999, 1e5), delta = c(-30, -1, 0, 2, 73.56),
                       t = c(-40, -1, 0.5, 3, 80))
  levels <- expand.grid(nu = c(2, 9, 299, 1e4), centre = c(-50, -2, 0, 1.5, 100),
                        p = c(1e-8, 0.025, 0.5, 0.95, 1 - 1e-9))
  for (name in names(nct)) {
    args <- if (name %in% c("cdf", "ccdf")) tails else levels
    native <- unlist(native_values(paste0("noncentral_t_", name), args))
    r <- apply(args, 1L, function(a) nct[[name]](a[1], a[2], a[3]))
    floor <- if (name %in% c("cdf", "ccdf")) 0 else 1
    for (i in seq_len(nrow(args))) {
      # Tails below 1e-280 are 0 in R; the library may resolve them further.
      if (floor == 0 && native[i] < 1e-280) next
      expect_lt(agreement(r[i], native[i], floor), 1e-9, label = sprintf(
        "noncentral_t_%s(%s): R %.17g, native %.17g", name,
        paste(format(unlist(args[i, ])), collapse = ", "), r[i], native[i]))
    }
  }
})
