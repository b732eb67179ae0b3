# Land's confidence interval from data and from summaries: the published example, the
# ordering of one- and two-sided limits, invariances, the estimate, errors and coverage.

conc <- c(8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09, 5.70, 15.57,
          6.68, 8.15, 5.56)

test_that("the published example: 95% upper limit 10.97 from the summaries, 10.96 from the data", {
  from_summaries <- land_ci_summary(15, 2.0767, 0.4272, alternative = "less")
  expect_identical(round(from_summaries$conf.int[2], 2), 10.97)
  expect_identical(from_summaries$conf.int[1], 0)
  from_data <- land_ci(concentrations, alternative = "less")
  expect_identical(round(from_data$conf.int[2], 2), 10.96)
  expect_identical(concentrations, conc)

  expect_s3_class(from_data, "htest")
  expect_identical(from_data$parameter, c(n = 15))
  expect_identical(attr(from_data$conf.int, "conf.level"), 0.95)
  expect_identical(names(from_data$estimate), "mean (minimum-variance unbiased)")
  expect_identical(from_data$data.name, "concentrations")
  expect_identical(from_data$alternative, "less")
  expect_equal(from_data$meanlog, mean(log(conc)))
  expect_equal(from_data$sdlog, sd(log(conc)))
  expect_output(print(from_data), "95 percent upper confidence limit for the mean: 10.95848",
                fixed = TRUE)
  expect_identical(land_ci(concentrations, alternative = "greater")$conf.int[2], Inf)
})

test_that("two-sided limits lie outside the one-sided limits at the same level", {
  cases <- list(list(x = conc, level = 0.95), list(x = conc, level = 0.8),
                list(x = c(0.2, 3, 41, 0.9, 7), level = 0.99),
                list(x = c(1, 2, 4), level = 0.9))
  for (case in cases) {
    two <- land_ci(case$x, case$level)$conf.int
    lower <- land_ci(case$x, case$level, "greater")$conf.int[1]
    upper <- land_ci(case$x, case$level, "less")$conf.int[2]
    info <- sprintf("(n = %d, level = %g)", length(case$x), case$level)
    expect_lt(two[1], lower, label = paste("the two-sided lower limit", info),
              expected.label = "the one-sided one")
    expect_lt(lower, upper, label = paste("the one-sided lower limit", info),
              expected.label = "the one-sided upper limit")
    expect_lt(upper, two[2], label = paste("the one-sided upper limit", info),
              expected.label = "the two-sided one")
  }
})

test_that("raw data and their exact summaries give identical results", {
  x <- c(0.31, 2.2, 1.7, 0.05, 4.4, 0.9)
  for (alternative in c("two.sided", "less", "greater")) {
    a <- land_ci(x, 0.9, alternative)
    b <- land_ci_summary(length(x), mean(log(x)), sd(log(x)), 0.9, alternative)
    expect_identical(a$conf.int, b$conf.int)
    expect_identical(a$estimate, b$estimate)
  }
  # Dropped missing values leave the same sample.
  expect_identical(land_ci(c(NA, x, NaN), na.rm = TRUE)$conf.int, land_ci(x)$conf.int)
})

test_that("rescaling the data rescales the limits and the estimate", {
  for (k in c(1e-3, 7, 1e4)) {
    a <- land_ci(conc)
    b <- land_ci(k * conc)
    expect_equal(as.numeric(b$conf.int), k * as.numeric(a$conf.int), tolerance = 1e-12)
    expect_equal(b$estimate, k * a$estimate, tolerance = 1e-12)
  }
})

test_that("the estimate is unbiased for exp(mu + sigma^2/2)", {
  # With ybar ~ N(mu, sigma^2/n) independent of (n - 1) s^2 / sigma^2 ~ chi-squared(n - 1),
  # unbiasedness of exp(ybar) g(s^2/2) means E[g(s^2/2)] = exp(sigma^2 (n - 1) / (2n)).
  for (case in list(c(3, 0.5), c(5, 1), c(15, 2), c(40, 1.2))) {
    n <- case[1]
    sigma <- case[2]
    g <- function(t) exp(Velbrook:::log_finney_g(n, t))
    integrand <- function(w) vapply(sigma^2 * w / (2 * (n - 1)), g, 0) * dchisq(w, n - 1)
    mean_g <- integrate(integrand, 0, Inf, rel.tol = 1e-10)$value
    expect_equal(mean_g, exp(sigma^2 * (n - 1) / (2 * n)), tolerance = 1e-8,
                 info = sprintf("n = %g, sigma = %g", n, sigma))
  }
  # The estimate lies below the plug-in exp(ybar + s^2/2).
  fit <- land_ci(conc)
  expect_lt(fit$estimate, exp(fit$meanlog + fit$sdlog^2 / 2))
})

test_that("the estimate is summed on the log scale, so that it overflows only beyond the double range", {
  # Exact values of exp(ybar) 0F1(; (n - 1)/2; (n - 1)^2 t / (2n)), t = s^2/2, from
  # mpmath's hyp0f1 in 40-digit arithmetic. s = 50 with n = 1e6 needs some 1,500 terms;
  # n = 2e154 puts (n - 1)^2 beyond the double range.
  expect_equal(land_ci_summary(1e6, 1, 37)$estimate[[1]], 3.2022608756433623e297, tolerance = 1e-13)
  expect_equal(1 + Velbrook:::log_finney_g(1e6, 50^2 / 2), 1249.4414387064813, tolerance = 1e-13)
  expect_equal(exp(1 + Velbrook:::log_finney_g(2e154, 0.5^2 / 2)), 3.080216848918031,
               tolerance = 1e-14)
})

test_that("limits and estimates beyond the double range are Inf with a warning naming them", {
  w <- character(0)
  fit <- withCallingHandlers(land_ci(c(1, 1e300, 5)), warning = function(cond) {
    w <<- c(w, conditionMessage(cond))
    invokeRestart("muffleWarning")
  })
  expect_identical(as.numeric(fit$conf.int), c(Inf, Inf))
  # The logarithms of the limits, as land_h gives them.
  y <- log(c(1, 1e300, 5))
  s <- sd(y)
  h <- land_h(3, s, c(0.025, 0.975))
  logs <- vapply(mean(y) + s^2 / 2 + s * h / sqrt(2), format, "")
  expect_identical(w, sprintf("the %s limit is exp(%s), beyond the range of double precision; it is Inf",
                              c("lower", "upper"), logs))
  w <- character(0)
  fit <- withCallingHandlers(land_ci_summary(1e6, 1, 50, alternative = "less"), warning = function(cond) {
    w <<- c(w, conditionMessage(cond))
    invokeRestart("muffleWarning")
  })
  expect_identical(w[2], "the unbiased estimate is exp(1249.441), beyond the range of double precision; it is Inf")
  expect_identical(fit$estimate[[1]], Inf)
  # Within the range, nothing is said.
  expect_silent(land_ci(c(1, 1e10, 5), alternative = "greater"))
})

test_that("bad input is an error naming the argument", {
  cases <- list(
    list(f = land_ci, args = list("a"), msg = "'x' must be a numeric vector"),
    list(f = land_ci, args = list(factor(1:4)), msg = "'x' must be a numeric vector"),
    list(f = land_ci, args = list(c(1, NA, 3, 4)),
         msg = "'x' contains missing values; use na.rm = TRUE to drop them"),
    list(f = land_ci, args = list(c(1, 2, 0, 4)),
         msg = "'x' must contain only positive finite values, but x[3] is 0"),
    list(f = land_ci, args = list(c(1, -2, 3)),
         msg = "'x' must contain only positive finite values, but x[2] is -2"),
    list(f = land_ci, args = list(c(1, 2, Inf)),
         msg = "'x' must contain only positive finite values, but x[3] is Inf"),
    list(f = land_ci, args = list(c(1, 2)), msg = "'x' must have at least 3 usable values, not 2"),
    list(f = land_ci, args = list(c(1, NA, 2, NA), na.rm = TRUE),
         msg = "'x' must have at least 3 usable values, not 2"),
    list(f = land_ci, args = list(rep(2.5, 4)),
         msg = "'x' has all values equal: the standard deviation of its logarithms is 0"),
    list(f = land_ci, args = list(conc, conf.level = 1),
         msg = "'conf.level' must be a single number strictly between 0 and 1"),
    list(f = land_ci, args = list(conc, conf.level = 0),
         msg = "'conf.level' must be a single number strictly between 0 and 1"),
    list(f = land_ci, args = list(conc, conf.level = c(0.9, 0.95)),
         msg = "'conf.level' must be a single number strictly between 0 and 1"),
    list(f = land_ci, args = list(conc, conf.level = NA),
         msg = "'conf.level' must be a single number strictly between 0 and 1"),
    list(f = land_ci, args = list(conc, conf.level = "0.95"),
         msg = "'conf.level' must be a single number strictly between 0 and 1"),
    list(f = land_ci, args = list(conc, alternative = "upper"),
         msg = "'alternative' must be one of \"two.sided\", \"less\" or \"greater\""),
    list(f = land_ci, args = list(conc, alternative = c("less", "greater")),
         msg = "'alternative' must be one of \"two.sided\", \"less\" or \"greater\""),
    list(f = land_ci, args = list(conc, na.rm = NA), msg = "'na.rm' must be TRUE or FALSE"),
    list(f = land_ci_summary, args = list(2, 1, 1), msg = "'n' must be a single whole number of at least 3"),
    list(f = land_ci_summary, args = list(15.5, 1, 1), msg = "'n' must be a single whole number of at least 3"),
    list(f = land_ci_summary, args = list(NA, 1, 1), msg = "'n' must be a single whole number of at least 3"),
    list(f = land_ci_summary, args = list(2e154, 1, 0.5),
         msg = "'n' must be at most 2^53 = 9007199254740992: beyond it n - 1 is not exact in double precision"),
    list(f = land_ci_summary, args = list(15, Inf, 1), msg = "'meanlog' must be a single finite number"),
    list(f = land_ci_summary, args = list(15, "2", 1), msg = "'meanlog' must be a single finite number"),
    list(f = land_ci_summary, args = list(15, 2, 0), msg = "'sdlog' must be a single positive finite number"),
    list(f = land_ci_summary, args = list(15, 2, c(1, 2)), msg = "'sdlog' must be a single positive finite number"),
    list(f = land_ci_summary, args = list(15, 2, 1, conf.level = 95),
         msg = "'conf.level' must be a single number strictly between 0 and 1")
  )
  for (case in cases) {
    name <- if (identical(case$f, land_ci)) "land_ci" else "land_ci_summary"
    expect_condition_at(as.call(c(as.name(name), case$args)), case$msg)
  }
  # Called from a function, the call is still the one to land_ci(), with its arguments
  # as written.
  f <- function(data) land_ci(data, conf.level = 2)
  expect_identical(conditionCall(tryCatch(f(conc), error = function(e) e)),
                   quote(land_ci(data, conf.level = 2)))
  # Abbreviations are accepted as in match.arg().
  expect_identical(land_ci(conc, alternative = "l")$alternative, "less")
})

test_that("\"two-sided\", the Python package's spelling, is taken for \"two.sided\"", {
  for (spelling in c("two-sided", "two.sided", "two")) {
    expect_identical(land_ci(conc, 0.9, spelling)$alternative, "two.sided", label = spelling)
    expect_identical(land_ci_summary(15, 2.0767, 0.4272, alternative = spelling)$alternative,
                     "two.sided", label = spelling)
  }
  # The equal-tailed interval at 0.9 is the pair of one-sided limits at 0.95.
  expect_identical(land_ci(conc, 0.9, "two-sided")$conf.int[1:2],
                   c(land_ci(conc, 0.95, "greater")$conf.int[1], land_ci(conc, 0.95, "less")$conf.int[2]))
  # power_land_test() takes it too.
  expect_identical(power_land_test(n = 10, sdlog = 1, ratio = 0.5, alternative = "two-sided")$power,
                   power_land_test(n = 10, sdlog = 1, ratio = 0.5, alternative = "two.sided")$power)
  # Only the whole word: a misspelling is still an error.
  expect_condition_at(quote(land_ci(conc, alternative = "two-side")),
                      "'alternative' must be one of \"two.sided\", \"less\" or \"greater\"")
})

test_that("print() says which limit a one-sided result is, and that a two-sided one is equal-tailed", {
  # The published example's limits to the 7 digits print() shows: the upper limit 10.95848
  # as the README and the calculator give it, the others those limits' own digits.
  printed <- function(...) capture.output(print(land_ci(concentrations, ...)))
  cases <- list(
    list(args = list(alternative = "less"),
         lines = "95 percent upper confidence limit for the mean: 10.95848"),
    list(args = list(alternative = "greater", conf.level = 0.9),
         lines = sprintf("90 percent lower confidence limit for the mean: %s",
                         format(land_ci(concentrations, 0.9, "greater")$conf.int[1]))),
    list(args = list(conf.level = 0.99),
         lines = c("99 percent equal-tailed confidence interval for the mean:",
                   paste("", paste(format(land_ci(concentrations, 0.99)$conf.int[1:2]),
                                   collapse = " ")))),
    list(args = list(alternative = "less", mu = 12),
         lines = c("alternative hypothesis: true mean is less than 12",
                   "95 percent upper confidence limit for the mean: 10.95848")))
  for (case in cases) {
    out <- do.call(printed, case$args)
    at <- match(case$lines[1], out)
    info <- paste(deparse(case$args), collapse = "")
    expect_false(is.na(at), info = info)
    expect_identical(out[at + seq_along(case$lines) - 1L], case$lines, info = info)
    expect_false(any(grepl("percent confidence interval:", out, fixed = TRUE)), info = info)
    # The statement stands where t.test() puts its interval: before the estimate.
    expect_identical(out[at + length(case$lines)], "sample estimates:", info = info)
  }
  # A limit beyond the method's reach prints as NA, still named for its side.
  fit <- suppressWarnings(land_ci_summary(3, 0, 1, conf.level = 1 - 1e-6, alternative = "less"))
  expect_output(print(fit), "99.9999 percent upper confidence limit for the mean: NA", fixed = TRUE)
})

test_that("a limit beyond the method's reach is NA with a warning", {
  # The level is printed with the digits that tell it from 1.
  cases <- list(
    list(call = quote(land_ci_summary(3, 0, 1, conf.level = 1 - 1e-6, alternative = "less")),
         msg = "the upper limit is beyond the reach of Land's method for n = 3, sdlog = 1 at level 0.999999; it is NA"),
    list(call = quote(land_ci_summary(3, 0, 1, conf.level = 1 - 1e-12, alternative = "less")),
         msg = "the upper limit is beyond the reach of Land's method for n = 3, sdlog = 1 at level 0.999999999999; it is NA"),
    list(call = quote(land_ci_summary(3, 0, 1, conf.level = 1 - 2e-6)),
         msg = "the upper limit is beyond the reach of Land's method for n = 3, sdlog = 1 at level 0.999999; it is NA"))
  for (case in cases) {
    expect_condition_at(case$call, case$msg, "warning")
  }
  fit <- suppressWarnings(land_ci_summary(3, 0, 1, conf.level = 1 - 1e-6, alternative = "less"))
  expect_identical(fit$conf.int[2], NA_real_)
  expect_silent(land_ci_summary(3, 0, 1, conf.level = 0.95, alternative = "less"))
})

test_that("an sdlog whose square overflows gives NA limits, estimate and p-value, each with its cause", {
  # Beyond sdlog = 1.34e154, s^2 is infinite: Land's equation has no root in reach, Finney's
  # series no largest term, and the test an infinite tilt (this used to stop with "missing
  # value where TRUE/FALSE needed").
  collect <- function(call) {
    w <- character()
    fit <- withCallingHandlers(eval(call), warning = function(cond) {
      w <<- c(w, conditionMessage(cond))
      invokeRestart("muffleWarning")
    })
    list(fit = fit, warnings = w)
  }
  limit <- function(side, level, sdlog) {
    sprintf("the %s limit is beyond the reach of Land's method for n = 10, sdlog = %s at level %s; it is NA",
            side, sdlog, level)
  }
  for (sdlog in c(1e200, 1e308)) {
    shown <- format(sdlog)
    estimate <- sprintf("the unbiased estimate needs more than 16777216 terms of its series for n = 10, sdlog = %s; it is NA", shown)
    p_value <- sprintf("the p-value is beyond the reach of Land's method for n = 10, sdlog = %s; it is NA", shown)
    cases <- list(
      two.sided = list(ci = c(NA, NA), limits = c(limit("lower", 0.975, shown), limit("upper", 0.975, shown))),
      less = list(ci = c(0, NA), limits = limit("upper", 0.95, shown)),
      greater = list(ci = c(NA, Inf), limits = limit("lower", 0.95, shown)))
    for (alternative in names(cases)) {
      case <- cases[[alternative]]
      info <- paste(shown, alternative)
      plain <- collect(bquote(land_ci_summary(10, 1, .(sdlog), alternative = .(alternative))))
      expect_identical(as.numeric(plain$fit$conf.int), as.numeric(case$ci), info = info)
      expect_identical(plain$fit$estimate[[1]], NA_real_, info = info)
      expect_identical(plain$warnings, c(case$limits, estimate), info = info)
      tested <- collect(bquote(land_ci_summary(10, 1, .(sdlog), alternative = .(alternative), mu = 1)))
      expect_identical(tested$fit$p.value, NA_real_, info = info)
      expect_identical(tested$warnings, c(case$limits, p_value, estimate), info = info)
    }
  }
})

test_that("a lower limit at a level too extreme for the method's accuracy is NA with a warning that says so", {
  # A lower limit at confidence q needs H at level 1 - q, which the native routine does
  # not resolve below 1e-7 (at 1e-15 it gave 2.32 where the truth is about 2.635).
  call <- quote(land_ci_summary(500, 1, 0.1, conf.level = 1 - 1e-15, alternative = "greater"))
  expect_condition_at(call,
    "the lower limit at level 0.999999999999999 is too extreme for the accuracy of Land's method for n = 500, sdlog = 0.1; it is NA",
    "warning")
  fit <- suppressWarnings(eval(call))
  expect_identical(fit$conf.int[1], NA_real_)
})

test_that("the 95% upper limit covers the true mean in 95% of lognormal samples", {
  # sigma = 1, mu = 0: the true mean is exp(1/2). 1500 samples per size give a Monte Carlo
  # standard error of 0.0056 for a coverage of 0.95; the bound allows 3.5 of them.
  set.seed(20240615)
  truth <- exp(0.5)
  for (n in c(5, 20)) {
    covered <- vapply(seq_len(1500), function(i) {
      land_ci(rlnorm(n), alternative = "less")$conf.int[2] >= truth
    }, TRUE)
    expect_lt(abs(mean(covered) - 0.95), 3.5 * sqrt(0.95 * 0.05 / 1500),
              label = sprintf("coverage %.4f at n = %d", mean(covered), n))
  }
})
