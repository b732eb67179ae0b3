# The exact power of Land's test, one-sided and equal-tailed, and the sample size or ratio it
# needs: agreement with a simulation, the exact size at ratio = 1, the t test limit, an
# independent quadrature, the bound that rules out targets, the searches and the errors.

test_that("the exact power agrees with a simulation of (ybar, s) through land_h()", {
  # mu0 = 1, so the true mean is ratio and mu = log(ratio) - sigma^2/2. For each (n, sigma)
  # one set of draws of ybar's standard normal part and of s serves the three cases. The
  # bound is 4 Monte Carlo standard errors of the exact power (plus one draw's worth).
  set.seed(20261220)
  draws <- 2000
  for (n in c(5, 10, 30)) {
    for (sigma in c(0.5, 1.5)) {
      nu <- n - 1
      z <- rnorm(draws)
      s <- sigma * sqrt(rchisq(draws, nu) / nu)
      h <- land_h(n, c(s, s), rep(c(0.95, 0.05), each = draws))
      h_upper <- h[seq_len(draws)]
      h_lower <- h[draws + seq_len(draws)]
      for (case in list(list(0.5, "less"), list(0.8, "less"), list(2, "greater"))) {
        ratio <- case[[1]]
        alternative <- case[[2]]
        ybar <- log(ratio) - sigma^2 / 2 + sigma * z / sqrt(n)
        if (alternative == "less") {
          simulated <- mean(ybar + s^2 / 2 + s * h_upper / sqrt(nu) < 0)
        } else {
          simulated <- mean(ybar + s^2 / 2 + s * h_lower / sqrt(nu) > 0)
        }
        exact <- power_land_test(n, sigma, ratio, alternative = alternative)$power
        bound <- 4 * sqrt(exact * (1 - exact) / draws) + 1 / draws
        expect_lt(abs(simulated - exact), bound,
                  label = sprintf("n = %g, sigma = %g, ratio = %g, %s: simulated %.4f, exact %.4f",
                                  n, sigma, ratio, alternative, simulated, exact))
      }
    }
  }
})

test_that("at ratio = 1 the power is 1 - conf.level, the size of the exact test", {
  # The help page promises 1.4e-10 for n from 3 to 1000, sdlog from 0.05 to 3 and conf.level
  # from 0.8 to 0.999 (2.8e-10 for the equal-tailed test, the sum of two one-sided powers):
  # the tails of s left out cost 1e-10 and the quadrature the rest. The
  # cases include n = 3 at conf.level = 0.999, where H is beyond the method's reach for the
  # larger s (NaN nodes that must contribute nothing), the ends of the ranges, a sharp step in
  # the conditional power (sdlog sqrt(n) = 95) and the equal-tailed test, whose two tails
  # share the size.
  grid <- data.frame(n = c(3, 5, 10, 30, 200, 3, 4, 1000, 3),
                     sdlog = c(0.5, 2.5, 0.05, 1, 1.5, 0.7, 1, 3, 3),
                     conf.level = c(0.8, 0.9, 0.99, 0.95, 0.8, 0.999, 0.975, 0.95, 0.9))
  for (i in seq_len(nrow(grid))) {
    for (alternative in c("less", "greater", "two.sided")) {
      g <- grid[i, ]
      error <- power_land_test(g$n, g$sdlog, 1, g$conf.level,
                               alternative = alternative)$power - (1 - g$conf.level)
      promised <- if (alternative == "two.sided") 2.8e-10 else 1.4e-10
      expect_lt(abs(error), promised, label = sprintf(
        "n = %g, sdlog = %g, conf.level = %g, %s: error %.2e", g$n, g$sdlog, g$conf.level,
        alternative, error))
    }
  }
})

test_that("as sdlog tends to 0 the power tends to that of the t test on the logarithms", {
  # At sdlog = 1e-4 the limit is the one-sample t test of the log mean, one-sided or
  # two-sided; the gap is of the order of sdlog (about 0.33 sdlog here). ratio =
  # exp(-sdlog), or exp(sdlog) for "greater", puts the mean one sdlog from mu0 on the log
  # scale.
  sigma <- 1e-4
  for (n in c(3, 10)) {
    t_power <- power.t.test(n, delta = sigma, sd = sigma, type = "one.sample",
                            alternative = "one.sided")$power
    expect_lt(abs(power_land_test(n, sigma, exp(-sigma))$power - t_power), 1e-4)
    expect_lt(abs(power_land_test(n, sigma, exp(sigma), alternative = "greater")$power -
                    t_power), 1e-4)
    t_two <- power.t.test(n, delta = sigma, sd = sigma, type = "one.sample", strict = TRUE)$power
    expect_lt(abs(power_land_test(n, sigma, exp(sigma), alternative = "two.sided")$power -
                    t_two), 1e-4)
  }
})

# A composite Gauss-Legendre rule over the chi-squared variable w = (n - 1) s^2 / sigma^2,
# panels between its quantiles, nodes by the Golub-Welsch eigenvalue method: a quadrature
# independent of the package's.
gauss_legendre <- function(m) {
  k <- seq_len(m - 1)
  jacobi <- matrix(0, m, m)
  jacobi[cbind(k, k + 1)] <- jacobi[cbind(k + 1, k)] <- k / sqrt(4 * k^2 - 1)
  e <- eigen(jacobi, symmetric = TRUE)
  list(x = rev(e$values), w = rev(2 * e$vectors[1, ]^2))
}

# The power at level `level` of the test named by alternative; the equal-tailed test at
# conf.level rejects in either tail at the one-sided level (1 + conf.level) / 2, the tail's
# H taken at (1 - conf.level) / 2 and its complement.
reference_power <- function(n, sigma, ratio, level, alternative, panels = 48, m = 12) {
  nu <- n - 1
  ends <- qchisq(c(1e-12, seq_len(panels - 1) / panels, 1 - 1e-12), nu)
  rule <- gauss_legendre(m)
  half <- diff(ends) / 2
  w <- rep(ends[-length(ends)] + half, each = m) + rep(half, each = m) * rule$x
  weight <- rep(half, each = m) * rule$w * dchisq(w, nu)
  s <- sigma * sqrt(w / nu)
  threshold <- function(h) (sigma^2 / 2 - log(ratio) - s^2 / 2 - s * h / sqrt(nu)) * sqrt(n) / sigma
  tail <- if (alternative == "two.sided") (1 - level) / 2 else 1 - level
  power <- 0
  if (alternative != "greater") {
    power <- power + sum(weight * pnorm(threshold(land_h(n, s, 1 - tail))))
  }
  if (alternative != "less") {
    power <- power + sum(weight * pnorm(threshold(land_h(n, s, tail)), lower.tail = FALSE))
  }
  power
}

test_that("the power agrees with an independent quadrature away from ratio = 1", {
  # n = 3, sdlog = 3, ratio = 0.2: the conditional power falls from 1 to 0 within about
  # 0.1 of s = 0.8, a sharp step for any rule. The last case needs 192 panels for the
  # reference to come within 4e-9 of its limit (48 leave 1.6e-8).
  cases <- list(list(3, 3, 0.2, 0.95, "less"), list(30, 1.5, 0.5, 0.95, "less"),
                list(8, 1, 3, 0.9, "greater"), list(12, 0.8, 0.5, 0.95, "two.sided"),
                list(6, 1.2, 2.5, 0.9, "two.sided", panels = 192))
  for (case in cases) {
    got <- do.call(power_land_test, setNames(case[1:5], c("n", "sdlog", "ratio", "conf.level",
                                                         "alternative")))$power
    expect_lt(abs(got - do.call(reference_power, case)), 1e-8,
              label = paste(unlist(case), collapse = ", "))
  }
})

# A plan solved for its NULL quantity (`unknown`, "n" or "ratio"): the fit, the target
# power, and the power as a function of that quantity with the rest of the plan fixed.
solve_plan <- function(plan, unknown) {
  fixed <- plan[setdiff(names(plan), "power")]
  list(fit = do.call(power_land_test, plan), target = plan$power,
       at = function(value) {
         do.call(power_land_test, c(setNames(list(value), unknown), fixed))$power
       })
}

test_that("the solved n is the smallest whose power reaches the target", {
  plans <- list(list(sdlog = 1, ratio = 0.5, power = 0.8, alternative = "less"),
                list(sdlog = 0.6, ratio = 0.7, power = 0.9, alternative = "less", conf.level = 0.9),
                list(sdlog = 1.5, ratio = 2, power = 0.8, alternative = "greater"),
                list(sdlog = 1, ratio = 0.4, power = 0.8, alternative = "two.sided"),
                list(sdlog = 0.5, ratio = 1.6, power = 0.7, alternative = "two.sided"))
  for (plan in plans) {
    solved <- solve_plan(plan, "n")
    fit <- solved$fit
    label <- sprintf("sdlog = %g, ratio = %g, %s: n = %g", plan$sdlog, plan$ratio,
                     plan$alternative, fit$n)
    expect_identical(fit$power, solved$at(fit$n), label = label)
    expect_gte(fit$power, solved$target, label = label)
    expect_lt(solved$at(fit$n - 1), solved$target, label = label)
  }
  # A target already met at n = 3.
  expect_identical(power_land_test(sdlog = 0.2, ratio = 0.5, power = 0.5)$n, 3)
})

test_that("the search for n finds the smallest n on any rising curve, or says it is out of reach", {
  # Synthetic rising power curves, each checked against a search of every n from the start
  # given: one nearly linear in sqrt(n) on the probit scale, as real powers are, one with
  # steps and a plateau that defeat interpolation, and one whose plateaus equal some targets
  # exactly.
  curves <- list(
    smooth = function(n) pnorm(0.31 * sqrt(n) - 1.64),
    steps = function(n) pmin(0.999, 0.05 + 0.1 * floor(log2(n)) + 0.3 * (n > 700)),
    exact = function(n) ifelse(n < 37, 0.25, ifelse(n < 400, 0.5, 0.75 + 0.25 * (n > 5000))))
  for (name in names(curves)) {
    f <- curves[[name]]
    for (from in c(3, 50, 9000)) {
      for (target in c(0.06, 0.25, 0.3, 0.5, 0.75, 0.8, 0.9, 0.95, 0.99)) {
        label <- sprintf("%s, from %g, %g", name, from, target)
        smallest <- (from:10000)[f(from:10000) >= target][1]
        found <- tryCatch(Velbrook:::solve_land_n(target, f, quote(f()), from = from),
                          error = function(e) NULL)
        if (is.na(smallest)) {
          expect_null(found, label = label)
          next
        }
        expect_identical(found$n, as.double(smallest), label = label)
        expect_identical(found$power, f(smallest), label = label)
      }
    }
  }
  # The power reached is printed with the digits that tell it from a target near 1.
  cases <- list(list(0.5, function(n) 0.1 + n * 1e-5, "0.5", "0.2"),
                list(0.99999999, function(n) 0.9999999 + n * 1e-12, "0.99999999", "0.99999991"))
  for (case in cases) {
    err <- tryCatch(Velbrook:::solve_land_n(case[[1]], case[[2]], quote(g())),
                    error = function(e) e)
    expect_identical(conditionMessage(err), sprintf(paste(
      "the target power %s is out of reach: at n = 10000, the largest sample size searched,",
      "the power is only %s"), case[[3]], case[[4]]))
    expect_identical(conditionCall(err), quote(g()))
  }
})

test_that("the power of a test with mu or sigma known bounds the power and rules targets out", {
  # The bound holds for every alternative, both sides of 1 and small and large sdlog; it is
  # close to the power for small sdlog (sigma known) and for large sdlog (mu known).
  bound <- Velbrook:::power_bound
  cases <- expand.grid(n = c(3, 40), sdlog = c(0.2, 1, 4), ratio = c(0.3, 0.8, 1.5, 4),
                       stringsAsFactors = FALSE)
  for (i in seq_len(nrow(cases))) {
    g <- cases[i, ]
    sides <- c("two.sided", if (g$ratio < 1) "less" else "greater")
    for (alternative in sides) {
      power <- power_land_test(g$n, g$sdlog, g$ratio, alternative = alternative)$power
      expect_lte(power, bound(g$n, g$sdlog, g$ratio, 0.05) + 1e-8, label = sprintf(
        "n = %g, sdlog = %g, ratio = %g, %s", g$n, g$sdlog, g$ratio, alternative))
    }
  }
  expect_lt(bound(40, 0.2, 0.9, 0.05) / power_land_test(40, 0.2, 0.9)$power - 1, 0.1)
  expect_lt(bound(40, 4, 0.3, 0.05) / power_land_test(40, 4, 0.3)$power - 1, 0.1)
  # A target the bound keeps out of reach up to n = 10000 is reported without computing a
  # single power (that search took 14 minutes; the power at n = 10000 is 0.054).
  calls <- new.env()
  calls$n <- 0
  bump <- function() calls$n <- calls$n + 1
  suppressMessages(trace("land_power", as.call(list(bump)), print = FALSE,
                         where = asNamespace("Velbrook")))
  on.exit(suppressMessages(untrace("land_power", where = asNamespace("Velbrook"))))
  expect_condition_at(quote(power_land_test(power = 0.8, sdlog = 50, ratio = 0.5)), paste(
    "the target power 0.8 is out of reach: at n = 10000, the largest sample size searched,",
    "the power is at most 0.05414"))
  expect_condition_at(quote(power_land_test(n = 3, sdlog = 100, power = 0.8)), paste(
    "the target power 0.8 is out of reach for n = 3: at ratio = 3.720076e-44, the furthest",
    "from 1 searched, the power is at most 0.0514"))
  expect_identical(calls$n, 0)
  # A target the bound allows is searched for from where the bound reaches it, never below.
  power_land_test(sdlog = 1, ratio = 0.5, power = 0.8)
  expect_lte(calls$n, 6)
})

test_that("the solved ratio is the one nearest 1 whose power reaches the target", {
  # The power at the ratio found is the target, and a ratio 1e-4 nearer 1 falls short.
  plans <- list(list(n = 10, sdlog = 1, power = 0.8, alternative = "less"),
                list(n = 25, sdlog = 0.5, power = 0.9, alternative = "greater", conf.level = 0.9),
                list(n = 6, sdlog = 1.5, power = 0.7, alternative = "two.sided"))
  for (plan in plans) {
    solved <- solve_plan(plan, "ratio")
    fit <- solved$fit
    expect_length(fit$ratio, if (plan$alternative == "two.sided") 2L else 1L)
    for (ratio in fit$ratio) {
      label <- sprintf("n = %g, %s: ratio %.6g", plan$n, plan$alternative, ratio)
      expect_lt(abs(solved$at(ratio) - solved$target), 1e-5, label = label)
      expect_lt(solved$at(ratio^(1 - 1e-4)), solved$target, label = label)
    }
    expect_identical(fit$power, solved$target)
    expect_match(fit$note, paste0("ratio is the ratio nearest 1 ",
                                  if (length(fit$ratio) > 1L) "on each side ", "whose power reaches ",
                                  format(solved$target), "$"))
  }
  two <- power_land_test(n = 6, sdlog = 1.5, power = 0.7, alternative = "two.sided")$ratio
  expect_true(two[1] < 1 && two[2] > 1)
  # A target at the size of the test, 1 - conf.level to its last bits, is reached at ratio 1
  # (it ran for ever when the bound's root was exactly 1).
  at_size <- power_land_test(n = 10, sdlog = 1, power = 0.1, conf.level = 0.9)$ratio
  expect_lt(abs(log(at_size)), 1e-5)
})

test_that("sig.level is the size of the test, 1 - conf.level, as power.t.test() takes it", {
  by_level <- power_land_test(n = 10, sdlog = 1, ratio = 0.5, conf.level = 0.9)
  expect_identical(power_land_test(n = 10, sdlog = 1, ratio = 0.5, sig.level = 0.1), by_level)
  expect_identical(power_land_test(n = 10, sdlog = 1, ratio = 0.5, conf.level = 0.9,
                                   sig.level = 0.1), by_level)
  expect_identical(by_level$sig.level, 1 - 0.9)
  expect_condition_at(
    quote(power_land_test(n = 10, sdlog = 1, ratio = 0.5, conf.level = 0.95, sig.level = 0.1)),
    paste("'sig.level' and 'conf.level' disagree: sig.level = 0.1 is not 1 - conf.level =",
          "0.05; give one of them"))
  expect_condition_at(quote(power_land_test(n = 10, sdlog = 1, ratio = 0.5, sig.level = 1e-17)),
                      "'sig.level' = 1e-17 is too small: 1 - sig.level rounds to 1")
  expect_condition_at(quote(power_land_test(n = 10, sdlog = 1, ratio = 0.5, sig.level = 0)),
                      "'sig.level' must be a single number strictly between 0 and 1")
})

test_that("the result prints like power.t.test() and broom's tidy() keeps every number", {
  fit <- power_land_test(n = c(5, 10), sdlog = 1, ratio = 0.5)
  expect_s3_class(fit, "power.htest")
  # delta, sd and sig.level are the fields tidy.power.htest() reads: ratio, sdlog and the
  # size of the test under those names.
  expect_identical(names(fit), c("n", "sdlog", "ratio", "conf.level", "power",
                                 "alternative", "note", "method", "delta", "sd", "sig.level"))
  expect_identical(fit[c("delta", "sd", "sig.level")],
                   list(delta = 0.5, sd = 1, sig.level = 1 - 0.95))
  expect_identical(fit$power, c(power_land_test(5, 1, 0.5)$power,
                                power_land_test(10, 1, 0.5)$power))
  out <- capture.output(print(fit))
  expect_identical(out[c(2, 4:9)], c(
    "     Exact power of Land's one-sided test for a lognormal mean ",
    "              n = 5, 10", "          sdlog = 1", "          ratio = 0.5",
    "     conf.level = 0.95", sprintf("          power = %s", paste(format(fit$power), collapse = ", ")),
    "    alternative = less"))
  expect_true(paste("NOTE: ratio is the true mean over mu, the mean under the null",
                    "hypothesis; sdlog is the standard deviation of the logarithms") %in% out)
  expect_false(any(grepl("delta|sig.level|^ +sd =", out)))
  two <- capture.output(print(power_land_test(n = 8, sdlog = 1, ratio = 2, alternative = "two")))
  expect_true("     Exact power of Land's equal-tailed two-sided test for a lognormal mean " %in% two)
  solved <- power_land_test(sdlog = 0.2, ratio = 0.5, power = 0.5, alternative = "l")
  expect_match(solved$note, "; n is the smallest sample size whose power reaches 0.5$")
  expect_identical(solved$alternative, "less")
  skip_if_not_installed("broom")
  tidied <- broom::tidy(fit)
  expect_identical(names(tidied), c("n", "delta", "sd", "sig.level", "power"))
  expect_identical(as.list(tidied[2, ]),
                   list(n = 10, delta = 0.5, sd = 1, sig.level = 1 - 0.95, power = fit$power[2]))
})

test_that("a long computation shows its progress only when asked and only after the delay", {
  old <- options(velbrook.progress.delay = 0)
  on.exit(options(old))
  # Tests run non-interactively: by default, nothing is printed.
  expect_false(eval(formals(power_land_test)$progress))
  expect_identical(capture.output(fit <- power_land_test(n = 10, sdlog = 1, ratio = 0.5)),
                   character(0))
  shown <- capture.output(fit <- power_land_test(sdlog = 1, ratio = 0.5, power = 0.8,
                                                 progress = TRUE))
  lines <- strsplit(paste(shown, collapse = "\n"), "\r")[[1]]
  expect_match(lines[2], "^power_land_test: searching n above [0-9]+ for power 0.8: [0-9]+ values of H")
  expect_true(any(grepl("searching n from [0-9]+ to [0-9]+ for power 0.8", lines)))
  expect_match(shown[length(shown)], "values of H *$")
  ratio <- capture.output(fit <- power_land_test(n = 10, sdlog = 1, power = 0.8, progress = TRUE))
  expect_match(paste(ratio, collapse = ""), "searching ratio for power 0.8 at ratio = 0\\.")
  options(velbrook.progress.delay = NULL)
  expect_identical(capture.output(fit <- power_land_test(n = 10, sdlog = 1, ratio = 0.5,
                                                         progress = TRUE)), character(0))
  expect_condition_at(quote(power_land_test(n = 10, sdlog = 1, ratio = 0.5, progress = NA)),
                      "'progress' must be TRUE or FALSE")
})

test_that("a sample size too large for the distribution of s to be integrated is NA with a warning", {
  # From n of about 3e33 on, the quantiles of s / sdlog that bound the integral are the same
  # double, 1 to the last bit: the power came out 0 there, and at n = 1e308, where 2 (n - 1)
  # overflows, the integral stopped with "non-finite function value". The sizes that can be
  # integrated keep their powers (at ratio = 1 the size of the test, 0.05).
  w <- character()
  fit <- withCallingHandlers(power_land_test(n = c(10, 1e34, 1e308), sdlog = 1, ratio = 1),
                             warning = function(cond) {
                               w <<- c(w, conditionMessage(cond))
                               invokeRestart("muffleWarning")
                             })
  expect_lt(abs(fit$power[1] - 0.05), 1.4e-10)
  expect_identical(fit$power[2:3], c(NA_real_, NA_real_))
  expect_identical(w, paste(
    "the power for n = 1e+34 (2 of 3 sizes) cannot be computed: at so large a sample s / sdlog",
    "is 1 to the last digit of double precision, and its distribution cannot be integrated; it is NA"))
  expect_condition_at(quote(power_land_test(n = 1e308, sdlog = 1, ratio = 0.5)), paste(
    "the power for n = 1e+308 (1 of 1 sizes) cannot be computed: at so large a sample s / sdlog",
    "is 1 to the last digit of double precision, and its distribution cannot be integrated; it is NA"),
    "warning")
  # The ratio, a single number, cannot be found there: an error naming n.
  expect_condition_at(quote(power_land_test(n = 1e308, sdlog = 1, power = 0.8)), paste(
    "'n' = 1e+308 is too large to compute ratio: at so large a sample s / sdlog is 1 to the",
    "last digit of double precision, and the power cannot be integrated"))
})

test_that("bad input is an error naming the argument, reported against the user's call", {
  fixed <- list(sdlog = 1, ratio = 0.5)
  level_msg <- "'conf.level' must be a single number strictly between 0 and 1"
  n_msg <- "'n' must be a vector of whole numbers, each at least 3"
  unknown <- "exactly one of 'n', 'power' and 'ratio' must be NULL, the one to compute; "
  cases <- list(
    list(list(), paste0(unknown, "two are NULL")),
    list(list(n = 10, power = 0.8), paste0(unknown, "none is NULL")),
    list(list(ratio = NULL), paste0(unknown, "all three are NULL")),
    list(list(n = 2), n_msg), list(list(n = 10.5), n_msg), list(list(n = c(10, NA)), n_msg),
    list(list(n = Inf), n_msg), list(list(n = "10"), n_msg), list(list(n = numeric(0)), n_msg),
    list(list(n = 10, sdlog = 0), "'sdlog' must be a single positive finite number"),
    list(list(n = 10, sdlog = -1), "'sdlog' must be a single positive finite number"),
    list(list(n = 10, sdlog = Inf), "'sdlog' must be a single positive finite number"),
    list(list(n = 10, sdlog = c(1, 2)), "'sdlog' must be a single positive finite number"),
    list(list(n = 10, sdlog = "1"), "'sdlog' must be a single positive finite number"),
    list(list(n = 10, ratio = 0), "'ratio' must be a single positive finite number"),
    list(list(n = 10, ratio = -0.5), "'ratio' must be a single positive finite number"),
    list(list(n = 10, ratio = NaN), "'ratio' must be a single positive finite number"),
    list(list(n = 10, conf.level = 1), level_msg),
    list(list(n = 10, conf.level = 0), level_msg),
    list(list(n = 10, conf.level = c(0.9, 0.95)), level_msg),
    list(list(power = 0), "'power' must be a single number strictly between 0 and 1"),
    list(list(power = 1), "'power' must be a single number strictly between 0 and 1"),
    list(list(power = NA), "'power' must be a single number strictly between 0 and 1"),
    list(list(power = c(0.8, 0.9)), "'power' must be a single number strictly between 0 and 1"),
    list(list(n = 10, alternative = "both"),
         "'alternative' must be one of \"less\", \"greater\" or \"two.sided\""),
    list(list(n = 10, alternative = c("less", "greater", "x")),
         "'alternative' must be one of \"less\", \"greater\" or \"two.sided\""),
    list(list(power = 0.8, ratio = 1), paste(
      "'ratio' must be below 1 to compute n for alternative = \"less\": otherwise the power",
      "is at most 1 - conf.level = 0.05 whatever n is")),
    list(list(power = 0.8, ratio = 1.5, conf.level = 0.9), paste(
      "'ratio' must be below 1 to compute n for alternative = \"less\": otherwise the power",
      "is at most 1 - conf.level = 0.1 whatever n is")),
    list(list(power = 0.8, alternative = "greater"), paste(
      "'ratio' must be above 1 to compute n for alternative = \"greater\": otherwise the",
      "power is at most 1 - conf.level = 0.05 whatever n is")),
    list(list(power = 0.8, ratio = 1, alternative = "two.sided"), paste(
      "'ratio' must differ from 1 to compute n for alternative = \"two.sided\": at 1 the",
      "power is 1 - conf.level = 0.05 whatever n is")),
    list(list(power = 0.999999999999), paste(
      "'power' = 0.999999999999 is within 1e-08 of 1, closer than the power is computed:",
      "no search can tell whether it is reached")),
    list(list(n = c(5, 10), ratio = NULL, power = 0.8),
         "'n' must be a single sample size to compute ratio"),
    list(list(n = 10, ratio = NULL, power = 0.04), paste(
      "'power' must be above 1 - conf.level = 0.05 to compute ratio: the power at ratio = 1",
      "is already that"))
  )
  for (case in cases) {
    args <- utils::modifyList(fixed, case[[1]])
    expect_condition_at(as.call(c(as.name("power_land_test"), args)), case[[2]])
  }
  # Called from a function, the call is still the one to power_land_test() as written.
  f <- function(r) power_land_test(n = 2, sdlog = 1, ratio = r)
  expect_identical(conditionCall(tryCatch(f(0.5), error = function(e) e)),
                   quote(power_land_test(n = 2, sdlog = 1, ratio = r)))
})
