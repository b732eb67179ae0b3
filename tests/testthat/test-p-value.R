# Land's exact test against a hypothesised mean: the p-value is the level at which a limit
# meets mu, so that it agrees with the intervals, holds its size under the null, and is a
# bound with a warning where the limits cannot be computed.

# The limit at confidence 1 - p that a p-value refers to.
limit_at <- function(n, ybar, s, p, alternative) {
  ci <- land_ci_summary(n, ybar, s, conf.level = 1 - p, alternative = alternative)$conf.int
  switch(alternative, less = ci[2], greater = ci[1], two.sided = ci)
}

test_that("the limit at confidence 1 - p is mu", {
  # mu below, at and above the estimate, small and large n, all three alternatives.
  cases <- expand.grid(mu_over_estimate = c(0.55, 0.8, 1, 1.3, 2.2),
                       n = c(4, 15, 200), alternative = c("two.sided", "less", "greater"),
                       stringsAsFactors = FALSE)
  for (i in seq_len(nrow(cases))) {
    n <- cases$n[i]
    s <- if (n == 4) 0.6 else 0.9
    fit0 <- land_ci_summary(n, 1.2, s)
    mu <- cases$mu_over_estimate[i] * fit0$estimate[[1]]
    if (n == 200) mu <- fit0$estimate[[1]] * cases$mu_over_estimate[i]^0.25
    fit <- land_ci_summary(n, 1.2, s, alternative = cases$alternative[i], mu = mu)
    p <- fit$p.value
    info <- sprintf("n = %g, mu = %g, %s, p = %g", n, mu, cases$alternative[i], p)
    expect_true(p > 1e-8 && p < 1, info = info)
    lim <- limit_at(n, 1.2, s, p, cases$alternative[i])
    expect_lt(min(abs(lim / mu - 1)), 1e-9, label = info)
    expect_identical(fit$null.value, c(mean = mu))
  }
})

test_that("p < alpha exactly when mu lies outside the 1 - alpha interval", {
  for (alternative in c("two.sided", "less", "greater")) {
    for (alpha in c(0.05, 0.01)) {
      ci <- land_ci(concentrations, conf.level = 1 - alpha, alternative = alternative)$conf.int
      ends <- ci[is.finite(ci) & ci > 0]
      mus <- c(outer(ends, c(1 - 1e-7, 1 + 1e-7)), 2, 5, 8.7, 10, 14, 30)
      for (mu in mus) {
        p <- land_ci(concentrations, alternative = alternative, mu = mu)$p.value
        expect_identical(p < alpha, mu < ci[1] || mu > ci[2],
                         info = sprintf("%s, alpha = %g, mu = %.9g, p = %g", alternative, alpha, mu, p))
      }
    }
  }
})

test_that("small p-values agree with the closed form for three observations", {
  # mu is put at the limit that the closed form gives at level p, on both sides: below the
  # estimate (the lower limit, "greater") down to 1e-10, and above it (the upper limit,
  # "less"), where the limits for n = 3 leave the method's reach below about 1e-3.
  # Below the estimate the routine accumulates the distribution function up towards 1,
  # so the tail it reaches there carries an absolute error of about 1e-16 (measured here:
  # 3e-11 relative at p = 1e-6, 2e-8 at 1e-8, 3e-6 at 1e-10).
  cases <- data.frame(s = c(1, 1, 1, 1, 0.3, 2, 1, 0.1, 1),
                      p = c(1e-2, 1e-4, 1e-6, 1e-10, 1e-6, 1e-8, 1e-2, 1e-3, 1e-3),
                      alternative = c(rep("greater", 6), rep("less", 3)),
                      tol = c(1e-9, 1e-9, 1e-9, 1e-5, 1e-9, 5e-8, 1e-9, 1e-9, 1e-9),
                      stringsAsFactors = FALSE)
  for (i in seq_len(nrow(cases))) {
    s <- cases$s[i]
    p <- cases$p[i]
    h <- if (cases$alternative[i] == "greater") h_three_log(s, log1p(-p), log(p))
         else h_three_log(s, log(p), log1p(-p))
    mu <- exp(0.4 + s^2 / 2 + s * h / sqrt(2))
    got <- land_ci_summary(3, 0.4, s, alternative = cases$alternative[i], mu = mu)$p.value
    expect_lt(abs(got / p - 1), cases$tol[i],
              label = sprintf("s = %g, p = %g, %s: relative error %.2e", s, p,
                              cases$alternative[i], abs(got / p - 1)))
  }
})

test_that("p-values near 1e-10 are interpolated between the levels the routine can take", {
  # The routine takes a level and forms 1 - level, so the tails it evaluates are multiples
  # of 2^-53, 1.1e-6 apart relative to 1e-10. mu is put midway (on the log scale) between
  # the upper limits at two neighbouring such tails; the limit is linear in the logit of
  # the tail to 1e-12 over that step, so the p-value is the logit midpoint.
  for (case in list(c(15, 0.4272), c(30, 1), c(200, 2))) {
    n <- case[1]
    s <- case[2]
    tails <- 1 - (1 - c(1e-10, 1e-10 + 2^-53))
    expect_identical(diff(tails), 2^-53)
    logs <- vapply(tails, function(t) {
      log(land_ci_summary(n, 0, s, conf.level = 1 - t, alternative = "less")$conf.int[2])
    }, 0)
    expect_gt(logs[1], logs[2])
    mid <- stats::plogis(mean(stats::qlogis(tails)))
    p <- land_ci_summary(n, 0, s, alternative = "less", mu = exp(mean(logs)))$p.value
    expect_lt(abs(p / mid - 1), 1e-9, label = sprintf("n = %g: p = %.15g, midpoint %.15g", n, p, mid))
    # mu at the limit of one of those levels gives that level back.
    p <- land_ci_summary(n, 0, s, alternative = "two.sided", mu = exp(logs[1]))$p.value
    expect_lt(abs(p / (2 * tails[1]) - 1), 1e-9)
  }
})

test_that("under the null the p-values are uniform", {
  # sigma = 1, true mean exp(1/2), n = 6: Land's limits are exact, so P(p < alpha) = alpha.
  # 400 samples give a Monte Carlo standard error of 0.011 at 0.05 and 0.025 at 0.5; the
  # bound allows 3.5 of them.
  set.seed(20261220)
  truth <- exp(0.5)
  reps <- 400
  for (alternative in c("two.sided", "less")) {
    p <- vapply(seq_len(reps), function(i) {
      land_ci(rlnorm(6), alternative = alternative, mu = truth)$p.value
    }, 0)
    for (alpha in c(0.05, 0.5)) {
      expect_lt(abs(mean(p < alpha) - alpha), 3.5 * sqrt(alpha * (1 - alpha) / reps),
                label = sprintf("%s: share %.4f below %g", alternative, mean(p < alpha), alpha))
    }
  }
})

test_that("a p-value beyond the method's reach is a bound with a warning", {
  # n = 3, s = 0.1: the upper limits leave the reach between levels 1 - 1e-4 and 1 - 1e-5,
  # far below exp(300).
  for (alternative in c("less", "two.sided", "greater")) {
    w <- NULL
    fit <- withCallingHandlers(
      land_ci_summary(3, 0, 0.1, alternative = alternative, mu = exp(300)),
      warning = function(cond) {
        w <<- cond
        invokeRestart("muffleWarning")
      })
    p <- fit$p.value
    expect_s3_class(w, "simpleWarning")
    expect_identical(conditionCall(w), quote(land_ci_summary(3, 0, 0.1, alternative = alternative, mu = exp(300))))
    # The bound is the smallest level reached: the one-sided limit there is finite and
    # still short of mu, and a limit at a level 30% nearer to 1 is beyond reach.
    tail <- if (alternative == "two.sided") p / 2 else if (alternative == "less") p else 1 - p
    expect_true(tail > 1e-5 && tail < 1e-4)
    upper <- land_ci_summary(3, 0, 0.1, conf.level = 1 - tail, alternative = "less")$conf.int[2]
    expect_true(is.finite(upper) && upper < exp(300))
    expect_warning(land_ci_summary(3, 0, 0.1, conf.level = 1 - 0.7 * tail, alternative = "less"),
                   "beyond the reach")
    expect_identical(conditionMessage(w), sprintf(
      "the p-value lies beyond the reach of Land's method for n = 3, sdlog = 0.1; it is %s %s and that bound is returned",
      if (alternative == "greater") "above" else "below", Velbrook:::format_level(p)))
    # print() shows the bound as a bound.
    out <- capture.output(print(fit))
    expect_true(any(grepl(sprintf("p-value %s %s$", if (alternative == "greater") ">" else "<",
                                  format.pval(p, digits = 4)), out)))
    expect_s3_class(fit, "htest")
    expect_identical(fit$p.value.bound, if (alternative == "greater") "above" else "below")
  }
  # A p-value that is not a bound prints with "=" and has no bound.
  fit <- land_ci(concentrations, mu = 12)
  expect_false("p.value.bound" %in% names(fit))
  expect_identical(class(fit), "htest")
  expect_identical(Velbrook:::format_level(1 - 2.7e-5), "0.999973")
})

test_that("a bad mu is an error naming mu", {
  msg <- "'mu' must be NULL or a single positive finite number, the hypothesised mean"
  for (mu in list(0, -2, Inf, NA, NaN, NA_real_, c(5, 6), numeric(0), "10", TRUE, list(10))) {
    call <- quote(land_ci(concentrations, mu = mu))
    call[[3]] <- mu
    expect_condition_at(call, msg)
    err <- tryCatch(land_ci_summary(15, 2, 0.4, mu = mu), error = function(e) e)
    expect_identical(conditionMessage(err), msg)
  }
  # Without mu there is no test, as before.
  fit <- land_ci(concentrations)
  expect_null(fit$p.value)
  expect_null(fit$null.value)
})

test_that("the test prints like t.test()", {
  fit <- land_ci(concentrations, alternative = "less", mu = 12)
  out <- capture.output(print(fit))
  expect_true("alternative hypothesis: true mean is less than 12" %in% out)
  expect_true(any(grepl("^n = 15, p-value = 0\\.01[0-9]+$", out)))
  expect_true("alternative hypothesis: true mean is not equal to 12" %in%
                capture.output(print(land_ci(concentrations, mu = 12))))
})
