# The exact power of Land's one-sided test and the sample size it needs: agreement with a
# simulation, the exact size at ratio = 1, the t test limit, an independent quadrature, the
# search for n and the errors.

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
  # The cases include n = 3 at conf.level = 0.999, where H is beyond the method's reach for
  # the larger s (NaN nodes that must contribute nothing), and very small and large sdlog.
  grid <- data.frame(n = c(3, 5, 10, 30, 200, 3, 4), sdlog = c(0.5, 2.5, 0.05, 1, 1.5, 0.7, 1),
                     conf.level = c(0.95, 0.9, 0.99, 0.95, 0.8, 0.999, 0.975))
  for (i in seq_len(nrow(grid))) {
    for (alternative in c("less", "greater")) {
      g <- grid[i, ]
      error <- power_land_test(g$n, g$sdlog, 1, g$conf.level,
                               alternative = alternative)$power - (1 - g$conf.level)
      expect_lt(abs(error), 1e-8, label = sprintf(
        "n = %g, sdlog = %g, conf.level = %g, %s: error %.2e", g$n, g$sdlog, g$conf.level,
        alternative, error))
    }
  }
})

test_that("as sdlog tends to 0 the power tends to that of the t test on the logarithms", {
  # At sdlog = 1e-4 the limit is the one-sample t test of the log mean; the gap is of the
  # order of sdlog (about 0.33 sdlog here). ratio = exp(-sdlog), or exp(sdlog) for
  # "greater", puts the mean one sdlog from mu0 on the log scale.
  sigma <- 1e-4
  for (n in c(3, 10)) {
    t_power <- power.t.test(n, delta = sigma, sd = sigma, type = "one.sample",
                            alternative = "one.sided")$power
    expect_lt(abs(power_land_test(n, sigma, exp(-sigma))$power - t_power), 1e-4)
    expect_lt(abs(power_land_test(n, sigma, exp(sigma), alternative = "greater")$power -
                    t_power), 1e-4)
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

reference_power <- function(n, sigma, ratio, level, alternative, panels = 48, m = 12) {
  nu <- n - 1
  ends <- qchisq(c(1e-12, seq_len(panels - 1) / panels, 1 - 1e-12), nu)
  rule <- gauss_legendre(m)
  half <- diff(ends) / 2
  w <- rep(ends[-length(ends)] + half, each = m) + rep(half, each = m) * rule$x
  weight <- rep(half, each = m) * rule$w * dchisq(w, nu)
  s <- sigma * sqrt(w / nu)
  h <- land_h(n, s, if (alternative == "less") level else 1 - level)
  threshold <- (sigma^2 / 2 - log(ratio) - s^2 / 2 - s * h / sqrt(nu)) * sqrt(n) / sigma
  sum(weight * pnorm(threshold, lower.tail = alternative == "less"))
}

test_that("the power agrees with an independent quadrature away from ratio = 1", {
  # n = 3, sdlog = 3, ratio = 0.2: the conditional power falls from 1 to 0 within about
  # 0.1 of s = 0.8, a sharp step for any rule.
  cases <- list(list(3, 3, 0.2, 0.95, "less"), list(30, 1.5, 0.5, 0.95, "less"),
                list(8, 1, 3, 0.9, "greater"))
  for (case in cases) {
    got <- do.call(power_land_test, setNames(case, c("n", "sdlog", "ratio", "conf.level",
                                                    "alternative")))$power
    expect_lt(abs(got - do.call(reference_power, case)), 1e-8,
              label = paste(unlist(case), collapse = ", "))
  }
})

test_that("the solved n is the smallest whose power reaches the target", {
  plans <- list(list(sdlog = 1, ratio = 0.5, power = 0.8, alternative = "less"),
                list(sdlog = 0.6, ratio = 0.7, power = 0.9, alternative = "less", conf.level = 0.9),
                list(sdlog = 1.5, ratio = 2, power = 0.8, alternative = "greater"))
  for (plan in plans) {
    fit <- do.call(power_land_test, plan)
    target <- plan$power
    plan$power <- NULL
    at <- function(n) do.call(power_land_test, c(list(n = n), plan))$power
    label <- sprintf("sdlog = %g, ratio = %g: n = %g", plan$sdlog, plan$ratio, fit$n)
    expect_identical(fit$power, at(fit$n), label = label)
    expect_gte(fit$power, target, label = label)
    expect_lt(at(fit$n - 1), target, label = label)
  }
  # A target already met at n = 3.
  expect_identical(power_land_test(sdlog = 0.2, ratio = 0.5, power = 0.5)$n, 3)
})

test_that("the search for n finds the smallest n on any rising curve, or says it is out of reach", {
  # Synthetic rising power curves, each checked against a search of every n: one nearly
  # linear in sqrt(n) on the probit scale, as real powers are, one with steps and a plateau
  # that defeat interpolation, and one whose plateaus equal some targets exactly.
  curves <- list(
    smooth = function(n) pnorm(0.31 * sqrt(n) - 1.64),
    steps = function(n) pmin(0.999, 0.05 + 0.1 * floor(log2(n)) + 0.3 * (n > 700)),
    exact = function(n) ifelse(n < 37, 0.25, ifelse(n < 400, 0.5, 0.75 + 0.25 * (n > 5000))))
  for (name in names(curves)) {
    f <- curves[[name]]
    for (target in c(0.06, 0.25, 0.3, 0.5, 0.75, 0.8, 0.9, 0.95, 0.99)) {
      found <- Velbrook:::solve_land_n(target, f, quote(f()))
      smallest <- (3:10000)[f(3:10000) >= target][1]
      expect_identical(found$n, as.double(smallest), label = sprintf("%s, %g", name, target))
      expect_identical(found$power, f(smallest))
    }
  }
  err <- tryCatch(Velbrook:::solve_land_n(0.5, function(n) 0.1 + n * 1e-5, quote(g())),
                  error = function(e) e)
  expect_identical(conditionMessage(err), paste(
    "the target power 0.5 is out of reach: at n = 10000, the largest sample size searched,",
    "the power is only 0.2"))
  expect_identical(conditionCall(err), quote(g()))
})

test_that("the result prints like power.t.test() with the method and the note", {
  fit <- power_land_test(n = c(5, 10), sdlog = 1, ratio = 0.5)
  expect_s3_class(fit, "power.htest")
  expect_identical(names(fit), c("n", "sdlog", "ratio", "conf.level", "power",
                                 "alternative", "note", "method"))
  expect_identical(fit$power, c(power_land_test(5, 1, 0.5)$power,
                                power_land_test(10, 1, 0.5)$power))
  out <- capture.output(print(fit))
  expect_true("     Exact power of Land's one-sided test for a lognormal mean " %in% out)
  expect_true("    alternative = less" %in% out)
  expect_true(paste("NOTE: ratio is the true mean over mu, the mean under the null",
                    "hypothesis; sdlog is the standard deviation of the logarithms") %in% out)
  solved <- power_land_test(sdlog = 0.2, ratio = 0.5, power = 0.5, alternative = "l")
  expect_match(solved$note, "; n is the smallest sample size whose power reaches 0.5$")
  expect_identical(solved$alternative, "less")
})

test_that("bad input is an error naming the argument, reported against the user's call", {
  fixed <- list(sdlog = 1, ratio = 0.5)
  level_msg <- "'conf.level' must be a single number strictly between 0 and 1"
  n_msg <- "'n' must be a vector of whole numbers, each at least 3"
  cases <- list(
    list(list(), "exactly one of 'n' and 'power' must be NULL, the one to compute; both are NULL"),
    list(list(n = 10, power = 0.8),
         "exactly one of 'n' and 'power' must be NULL, the one to compute; neither is NULL"),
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
    list(list(n = 10, alternative = "two.sided"), "'alternative' must be \"less\" or \"greater\""),
    list(list(n = 10, alternative = c("less", "greater", "x")),
         "'alternative' must be \"less\" or \"greater\""),
    list(list(power = 0.8, ratio = 1), paste(
      "'ratio' must be below 1 to compute n for alternative = \"less\": otherwise the power",
      "is at most 1 - conf.level = 0.05 whatever n is")),
    list(list(power = 0.8, ratio = 1.5, conf.level = 0.9), paste(
      "'ratio' must be below 1 to compute n for alternative = \"less\": otherwise the power",
      "is at most 1 - conf.level = 0.1 whatever n is")),
    list(list(power = 0.8, alternative = "greater"), paste(
      "'ratio' must be above 1 to compute n for alternative = \"greater\": otherwise the",
      "power is at most 1 - conf.level = 0.05 whatever n is"))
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
