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
        # mu = 2 lies so far below the data that its p-value is a bound, with a warning.
        p <- within_seconds(60, suppressWarnings(
          land_ci(concentrations, alternative = alternative, mu = mu)))$p.value
        expect_identical(p < alpha, mu < ci[1] || mu > ci[2],
                         info = sprintf("%s, alpha = %g, mu = %.9g, p = %g", alternative, alpha, mu, p))
      }
    }
  }
})

test_that("small p-values agree with the closed form for three observations", {
  # mu is put at the limit that the closed form gives at level p, on both sides: below the
  # estimate (the lower limit, "greater") and above it (the upper limit, "less"), where
  # the limits for n = 3 leave the method's reach below about 1e-3. Below the estimate the
  # routine accumulates the distribution function up towards 1 and resolves tails only
  # down to 1e-7 (measured here: 3e-11 relative at p = 1e-6, 8e-10 at 3e-7); below that
  # the p-value is a bound, which must hold.
  cases <- data.frame(s = c(1, 1, 1, 1, 0.3, 2, 2, 1, 0.1, 1),
                      p = c(1e-2, 1e-4, 1e-6, 1e-10, 1e-6, 3e-7, 1e-8, 1e-2, 1e-3, 1e-3),
                      alternative = c(rep("greater", 7), rep("less", 3)),
                      tol = c(1e-9, 1e-9, 1e-9, NA, 1e-9, 1e-8, NA, 1e-9, 1e-9, 1e-9),
                      stringsAsFactors = FALSE)
  for (i in seq_len(nrow(cases))) {
    s <- cases$s[i]
    p <- cases$p[i]
    h <- if (cases$alternative[i] == "greater") h_three_log(s, log1p(-p), log(p))
         else h_three_log(s, log(p), log1p(-p))
    mu <- exp(0.4 + s^2 / 2 + s * h / sqrt(2))
    truth <- p_three(0.4, s, mu)[[cases$alternative[i]]]
    info <- sprintf("s = %g, p = %g, %s", s, p, cases$alternative[i])
    fit <- within_seconds(60, suppressWarnings(
      land_ci_summary(3, 0.4, s, alternative = cases$alternative[i], mu = mu)))
    if (is.na(cases$tol[i])) {
      expect_identical(fit$p.value.bound, "below", info = info)
      expect_true(fit$p.value >= truth && fit$p.value < 2e-7, info = info)
    } else {
      expect_null(fit$p.value.bound, info = info)
      expect_lt(abs(fit$p.value / truth - 1), cases$tol[i],
                label = sprintf("%s: relative error %.2e", info, abs(fit$p.value / truth - 1)))
    }
  }
})

test_that("a p-value from a lower limit below the method's accuracy is a bound that holds", {
  # mu far below the estimate: the lower limit that would meet it lies at a tail that the
  # routine accumulates up towards 1 too coarsely to resolve. The exact p-values are from
  # the definition in 40-digit arithmetic, and for n = 3 from the closed form.
  cases <- list(
    list(call = quote(land_ci_summary(20, log(50), log(2), mu = 5, alternative = "greater")),
         truth = 1.0746330381653819e-26, bound = "1.1e-07", s = "0.6931472"),
    list(call = quote(land_ci_summary(20, log(50), log(2), mu = 15, alternative = "greater")),
         truth = 1.114761599903821e-14, bound = "1.1e-07", s = "0.6931472"),
    list(call = quote(land_ci_summary(500, 1, 0.1, mu = 2.6180293414316016, alternative = "greater")),
         truth = 8.275251909102293e-21, bound = "1.1e-07", s = "0.1"),
    list(call = quote(land_ci_summary(50, -1, 1.5, mu = 0.2, alternative = "greater")),
         truth = 5.603027788008621e-16, bound = "1.1e-07", s = "1.5"),
    list(call = quote(land_ci_summary(4, 0.7, 5, alternative = "greater", mu = 3.0097955891126555e-13)),
         truth = 7.923738488250867e-53, bound = "1.1e-07", s = "5"),
    list(call = quote(land_ci_summary(50, 0.7, 5, alternative = "greater", mu = 15.028762375338761)),
         truth = 1.1172684779522846e-17, bound = "1.1e-07", s = "5"),
    list(call = quote(land_ci_summary(3, 1, 50, mu = 3)),
         truth = 2 * p_three(1, 50, 3)[["greater"]], bound = "2.4e-07", s = "50"))
  for (case in cases) {
    n <- format(case$call[[2]])
    msg <- sprintf("the p-value lies at a level too extreme for the accuracy of Land's method for n = %s, sdlog = %s; it is below %s and that bound is returned",
                   n, case$s, case$bound)
    conds <- list()
    fit <- within_seconds(60, withCallingHandlers(eval(case$call), warning = function(w) {
      conds[[length(conds) + 1L]] <<- w
      invokeRestart("muffleWarning")
    }))
    info <- paste(deparse(case$call), collapse = " ")
    messages <- vapply(conds, conditionMessage, "")
    expect_true(msg %in% messages, info = info)
    if (msg %in% messages) {
      expect_identical(conditionCall(conds[[match(msg, messages)]]), case$call, info = info)
    }
    expect_identical(fit$p.value.bound, "below", info = info)
    expect_gte(fit$p.value, case$truth)
    expect_identical(Velbrook:::format_level(fit$p.value), case$bound, info = info)
    # The p-value is a plain number: the bound's side is in p.value.bound alone.
    expect_null(attributes(fit$p.value))
    expect_true(any(grepl(sprintf("p-value < %s$", format.pval(fit$p.value, digits = 4)),
                          capture.output(print(fit)))), info = info)
  }
  # Just above the floor the p-value is a value, right to far better than 1e-6.
  for (case in list(list(n = 20, ybar = log(50), s = log(2), mu = 28.198568692084436,
                         truth = 2.9999999976653781e-07),
                    list(n = 500, ybar = 1, s = 0.1, mu = 2.6742368349638825,
                         truth = 1.0000000000068134e-06))) {
    fit <- expect_silent(land_ci_summary(case$n, case$ybar, case$s, alternative = "greater",
                                         mu = case$mu))
    expect_lt(abs(fit$p.value / case$truth - 1), 1e-8)
  }
})

test_that("a p-value whose limit lies against the end of the range is NA with its cause", {
  # Few observations, a tiny sdlog and log(mu) many standard errors above ybar: the limit
  # that meets mu has u = x / r within 1e-10 of -1, which Land's equation forms in double
  # precision. These were returned as exact, up to 3.2e-5 off the closed form; beside them
  # a point further from the end keeps its value.
  cases <- data.frame(n = c(3, 3, 3), s = c(1.7782794100389229e-05, 1.778e-4, 1e-3),
                      mu = c(148.41338608812953, 5.1847054870519921e21, 5.1847042151290965e21))
  for (i in seq_len(nrow(cases))) {
    call <- bquote(land_ci_summary(3, 0, .(cases$s[i]), alternative = "less", mu = .(cases$mu[i])))
    w <- character(0)
    fit <- withCallingHandlers(eval(call), warning = function(cond) {
      w <<- c(w, conditionMessage(cond))
      invokeRestart("muffleWarning")
    })
    expect_identical(fit$p.value, NA_real_, info = deparse(call))
    expect_true(any(grepl("Land's equation loses the digits that place the limit there", w)),
                info = deparse(call))
  }
  fit <- expect_silent(land_ci_summary(3, 0, 0.01, alternative = "less", mu = 1000))
  expect_lt(abs(fit$p.value / p_three(0, 0.01, 1000)[["less"]] - 1), 1e-9)
})

test_that("near the smallest level the routine takes, a p-value is a value only where it is resolved", {
  # n = 30, s = 0.5: the upper limits at the tails 2^-53 and 2^-52, the two smallest levels
  # the routine can take, are 52.178981875604222 and 43.893502326183352. A mu at the first,
  # or just inside it, gives a value; midway between them the linear interpolation would be
  # 0.4% off (1.5701e-16 against 1.5637e-16), so the p-value is bounded by 2^-52; beyond
  # the first it lies beyond the method's reach, below 2^-53. Exact values from the
  # definition in 40-digit arithmetic.
  at_floor <- 52.178981875604222
  cases <- list(
    list(mu = at_floor, truth = 1.1102230246250964e-16, bound = NULL),
    list(mu = 52.178976657706038, truth = 1.1102234594267982e-16, bound = NULL),
    list(mu = 47.85726969160185, truth = 1.563745926197228e-16, bound = 2^-52,
         msg = "the p-value lies at a level too extreme for the accuracy of Land's method for n = 30, sdlog = 0.5; it is below 2.220446e-16 and that bound is returned"),
    list(mu = at_floor * 1.01, truth = 1.0678456096788393e-16, bound = 2^-53,
         msg = "the p-value lies beyond the reach of Land's method for n = 30, sdlog = 0.5; it is below 1.110223e-16 and that bound is returned"))
  for (case in cases) {
    call <- bquote(land_ci_summary(30, 0, 0.5, alternative = "less", mu = .(case$mu)))
    info <- sprintf("mu = %.17g", case$mu)
    if (is.null(case$bound)) {
      fit <- expect_silent(eval(call))
      expect_null(fit$p.value.bound)
      expect_lt(abs(fit$p.value / case$truth - 1), 1e-7, label = info)
    } else {
      expect_condition_at(call, case$msg, "warning")
      fit <- suppressWarnings(eval(call))
      expect_identical(fit$p.value, case$bound, info = info)
      expect_gte(fit$p.value, case$truth)
      expect_identical(fit$p.value.bound, "below")
      expect_null(attributes(fit$p.value))
    }
  }
})

test_that("at very small sdlog the p-value is right to 1e-9, or NA with the cause", {
  # Where the tilt of the distribution behind the test is tiny the p-value is Student's t
  # with a correction whose error is bounded; the limits, whose root is known to 1e-14 on
  # the log scale, would leave it meaningless. For n = 3 the truth is the closed form; for
  # the others, the definition in 40-digit arithmetic (mu at t0 = -1.5 or 2.5, ybar = 0).
  y <- log(c(1, 1, 1 + 2.3e-16))
  expect_lt(abs(land_ci(c(1, 1, 1 + 2.3e-16), mu = 1)$p.value /
                  (2 * min(p_three(mean(y), sd(y), 1))) - 1), 1e-9)
  expect_lt(abs(land_ci(c(1, 1, 1 + 2.3e-16), mu = 1)$p.value / 0.42264973081037427 - 1), 1e-9)
  for (s in c(1e-6, 1e-9, 1e-12)) {
    for (t0 in c(-1.5, 2.5)) {
      # ybar = 0, so that log(mu) is as small as t0 s and its rounding harmless.
      mu <- exp(-t0 * s / sqrt(3))
      truth <- p_three(0, s, mu)
      truth <- c(truth, two.sided = 2 * min(truth))
      for (alternative in names(truth)) {
        p <- land_ci_summary(3, 0, s, alternative = alternative, mu = mu)$p.value
        expect_lt(abs(p / truth[[alternative]] - 1), 1e-9,
                  label = sprintf("s = %g, t0 = %g, %s: %.17g against %.17g", s, t0,
                                  alternative, p, truth[[alternative]]))
      }
    }
  }
  cases <- data.frame(n = c(10, 10, 1000, 1000, 1e5), s = c(1e-9, 1e-12, 1e-9, 1e-6, 1e-12),
                      mu = c(1.0000000004743417, 0.99999999999920941, 1.0000000000474341,
                             0.99999992094306167, 1.0000000000000095),
                      alternative = c("less", "greater", "less", "greater", "less"),
                      truth = c(0.083925317057449262, 0.016929121757974504, 0.066965622602218032,
                                0.0062890831640102963, 0.0012670467131500362),
                      stringsAsFactors = FALSE)
  for (i in seq_len(nrow(cases))) {
    p <- land_ci_summary(cases$n[i], 0, cases$s[i], alternative = cases$alternative[i],
                         mu = cases$mu[i])$p.value
    expect_lt(abs(p / cases$truth[i] - 1), 1e-9, label = sprintf("case %d", i))
  }
  # Where log(mu) and meanlog agree to their last bits, their rounding alone moves t0 by a
  # sixth: the p-value (0.376 for these doubles) cannot be resolved.
  expect_condition_at(
    quote(land_ci_summary(1000, 0.7, 1e-14, alternative = "less", mu = 2.0137527074704766)),
    "the p-value cannot be resolved to 1e-06 by Land's method for n = 1000, sdlog = 1e-14: sdlog is too small for the precision of the limits, about 1e-14 on the log scale, which could move it by about 0.51 relative; it is NA",
    "warning")
  expect_identical(suppressWarnings(
    land_ci_summary(1000, 0.7, 1e-14, alternative = "less", mu = 2.0137527074704766))$p.value,
    NA_real_)
  # n = 1e6, s = 3e-7: the tilt is too large for the expansion and s too small for the
  # limits.
  expect_warning(p <- land_ci_summary(1e6, 0, 3e-7, mu = exp(-3e-10))$p.value,
                 "sdlog is too small for the precision of the limits")
  expect_identical(p, NA_real_)
})

test_that("the small-tilt p-value lies within its stated error of the closed form", {
  # The expansion's error bound decides between it, the root search and NA, so it must
  # hold even where the tilt is far too large for the expansion to be used. n = 3: the
  # tilt is 1.5 r0, r0 = s sqrt((t0^2 + 2) / 3).
  for (q in c(0.01, 0.1, 0.3, 1)) {
    for (t0 in c(-3, 0.5, 2)) {
      s <- q / 1.5 / sqrt((t0^2 + 2) / 3)
      mu <- exp(-t0 * s / sqrt(3))
      point <- Velbrook:::test_point(3, 0, s, mu)
      for (alternative in c("less", "greater")) {
        got <- Velbrook:::small_tilt_p_value(point, alternative)
        error <- abs(got$p / p_three(0, s, mu)[[alternative]] - 1)
        expect_lte(error, got$error,
                   label = sprintf("tilt %g, t0 = %g, %s: error %.2e", q, t0, alternative, error))
      }
    }
  }
})

test_that("at very large n the p-value is right to 1e-6", {
  # mu 2.5 standard errors above the estimate; exact p-values from the definition at 40
  # digits and more. The rounding of log(mu) moves t0 by sqrt(n) 2^-53, which the p-value
  # feels (measured 1.7e-9 at 1e11, 1.7e-8 at 1e13, 1.7e-7 at 1e15); the tilted t
  # distribution adds no error of its own.
  cases <- data.frame(n = c(1e11, 1e13, 1e15),
                      truth = c(0.0062098275016371784, 0.0062096815460302894,
                                0.0062096669538976212),
                      tol = c(5e-9, 5e-8, 5e-7))
  for (i in seq_len(nrow(cases))) {
    n <- cases$n[i]
    mu <- exp(0.5 + 2.5 * sqrt(1 / n + 1 / (2 * n)))
    less <- expect_silent(land_ci_summary(n, 0, 1, alternative = "less", mu = mu))$p.value
    greater <- expect_silent(land_ci_summary(n, 0, 1, alternative = "greater", mu = mu))$p.value
    expect_lt(abs(less / cases$truth[i] - 1), cases$tol[i], label = format(n))
    expect_lt(abs((1 - greater) / cases$truth[i] - 1), cases$tol[i], label = format(n))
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
  expect_true(any(grepl("p-value = 0\\.03", capture.output(print(fit)))))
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

test_that("the search ends whatever H does, and an H that stops changing gives NA", {
  native <- Velbrook:::lands_C
  routines <- list(
    flat = function(s, nu, p) native(s, nu, max(p, 1e-3)),
    noisy = function(s, nu, p) native(s, nu, p) + stats::rnorm(1, sd = 0.05),
    unreachable = function(s, nu, p) if (p > 0.4 && p < 0.6) native(s, nu, p) else NaN)
  set.seed(1)
  for (name in names(routines)) {
    for (alternative in c("two.sided", "less", "greater")) {
      for (mu in c(2, 40)) {
        info <- sprintf("%s, %s, mu = %g", name, alternative, mu)
        fit <- within_seconds(60, with_native_routine(routines[[name]], suppressWarnings(
          land_ci_summary(30, 1, 1, alternative = alternative, mu = mu))))
        expect_true(is.na(fit$p.value) || (fit$p.value >= 0 && fit$p.value <= 1), info = info)
      }
    }
  }
  # Below the estimate H stops changing beyond the tail 1e-3: the walk cannot tell where
  # the limit meets mu.
  expect_warning(fit <- with_native_routine(routines$flat, land_ci_summary(30, 1, 1, mu = 0.5)),
                 "cannot be resolved")
  expect_identical(fit$p.value, NA_real_)
})

test_that("the test prints like t.test()", {
  fit <- land_ci(concentrations, alternative = "less", mu = 12)
  out <- capture.output(print(fit))
  expect_true("alternative hypothesis: true mean is less than 12" %in% out)
  expect_true(any(grepl("^n = 15, p-value = 0\\.01[0-9]+$", out)))
  expect_true("\tLand's exact test and confidence interval for a lognormal mean" %in% out)
  expect_true("alternative hypothesis: true mean is not equal to 12" %in%
                capture.output(print(land_ci(concentrations, mu = 12))))
  # Without mu there is no hypothesis to print, though the result still says which
  # interval it is; the method names the interval alone.
  fit <- land_ci(concentrations, alternative = "less")
  out <- capture.output(print(fit))
  expect_false(any(grepl("alternative hypothesis", out)))
  expect_identical(fit$alternative, "less")
  expect_true("\tLand's exact confidence interval for a lognormal mean" %in% out)
  # From summaries, n is printed once, with the parameter.
  out <- capture.output(print(land_ci_summary(15, 2.0767, 0.4272, mu = 12)))
  expect_identical(sum(grepl("n = 15", out)), 1L)
  expect_true("data:  meanlog = 2.0767, sdlog = 0.4272" %in% out)
})
