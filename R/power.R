# The exact power of Land's one-sided test for a lognormal mean, and the smallest sample
# size that reaches a given power, returned as a "power.htest" object like power.t.test().
#
# With true mean M = exp(mu + sigma^2/2) and hypothesised mean mu0, ratio = M / mu0. For
# "less" the test rejects when the upper limit exp(ybar + s^2/2 + s H / sqrt(n - 1)) at
# conf.level is below mu0, H = H(n, s) being the upper limit's H at conf.level, that is when
#   Z < c(s) = (sigma^2/2 - log(ratio) - s^2/2 - s H / sqrt(n - 1)) sqrt(n) / sigma,
# Z = (ybar - mu) sqrt(n) / sigma standard normal and independent of s, with
# (n - 1) s^2 / sigma^2 chi-squared on n - 1 degrees of freedom. So the power is
#   E[pnorm(c(s))],
# a one-dimensional integral over s that depends on M, sigma and mu0 only through ratio and
# sigma. "greater" rejects when the lower limit (H at 1 - conf.level) is above mu0: the
# power is E[pnorm(-c(s))] with that H.

# The tails of the distribution of s left out of the integral: each holds this probability.
# The integrand lies in [0, 1], so leaving them out costs at most twice this much.
power_tail <- 1e-10
# Tolerance asked of stats::integrate on what remains, absolute (the power is at most 1).
power_tol <- 1e-8
# Above screen_level, nodes whose conditional power at screen_level is below screen_floor
# contribute 0 (at most screen_floor too little).
screen_level <- 0.99
screen_floor <- 1e-20
# Solving for n searches no further than this sample size.
power_n_max <- 10000

# Land's H for a vector of s at one n and one level (lands_C takes the degrees of freedom).
h_vector <- function(s, nu, level) {
  vapply(s, function(si) lands_C(si, nu, level), 0)
}

# The conditional power pnorm(+-c(s)) at the ratios s / sigma in x.
conditional_power <- function(x, n, sigma, ratio, conf.level, alternative) {
  nu <- n - 1
  s <- sigma * x
  upper <- alternative == "less"
  at_level <- function(level, keep) {
    sk <- s[keep]
    h <- h_vector(sk, nu, if (upper) level else 1 - level)
    c_s <- (sigma * sigma / 2 - log(ratio) - sk * sk / 2 - sk * h / sqrt(nu)) * sqrt(n) / sigma
    out <- stats::pnorm(c_s, lower.tail = upper)
    # An H beyond the method's reach means the limit lies more than 200 walk steps, each
    # of at least 1 on the log scale, beyond ybar. It then falls on the rejecting side of
    # mu0 with a probability below pnorm((sigma^2/2 + |log(ratio)| - 200) sqrt(n) / sigma),
    # negligible unless sigma^2/2 + |log(ratio)| nears 200. The node contributes 0, a
    # lower bound.
    out[is.nan(h)] <- 0
    out
  }
  keep <- rep(TRUE, length(s))
  if (conf.level > screen_level) {
    # H rises with its level, so the upper limit at conf.level lies above the one at
    # screen_level (and the lower limit below): the conditional power at screen_level
    # bounds the one at conf.level. Nodes where that bound is below screen_floor are set
    # to 0 without the slow H of an extreme level.
    keep <- at_level(screen_level, keep) >= screen_floor
  }
  out <- numeric(length(s))
  out[keep] <- at_level(conf.level, keep)
  out
}

# The power at one whole n >= 3: the integral over x = s / sigma of the conditional power
# times the density of x, 2 nu x dchisq(nu x^2, nu), between the quantiles of x that leave
# power_tail in each tail.
land_power <- function(n, sigma, ratio, conf.level, alternative, call) {
  nu <- n - 1
  lo <- sqrt(stats::qchisq(power_tail, nu) / nu)
  hi <- sqrt(stats::qchisq(power_tail, nu, lower.tail = FALSE) / nu)
  integrand <- function(x) {
    density <- 2 * nu * x * stats::dchisq(nu * x * x, nu)
    density * conditional_power(x, n, sigma, ratio, conf.level, alternative)
  }
  fit <- stats::integrate(integrand, lo, hi, rel.tol = power_tol, abs.tol = power_tol,
                          subdivisions = 200L, stop.on.error = FALSE)
  if (fit$message != "OK") {
    warning(simpleWarning(sprintf(
      "the power for n = %s may be inaccurate: the integral stopped with \"%s\" (estimated error %.1e)",
      format(n), fit$message, fit$abs.error), call))
  }
  min(max(fit$value, 0), 1)
}

# The smallest whole n >= 3 whose power reaches target, the power rising with n. Doubling
# from 3 brackets it; the bracket is then narrowed on whole numbers, each probe placed by
# linear interpolation of qnorm(power) against sqrt(n), nearly linear for a test whose
# standard error falls like 1/sqrt(n), and at the midpoint when two probes in a row have
# moved the same end of the bracket or the interpolation is not usable.
solve_land_n <- function(target, power_at, call) {
  lo <- 3
  p_lo <- power_at(lo)
  if (p_lo >= target) {
    return(list(n = lo, power = p_lo))
  }
  repeat {
    if (lo >= power_n_max) {
      stop_arg(call, sprintf(
        "the target power %s is out of reach: at n = %s, the largest sample size searched, the power is only %s",
        format(target), format(power_n_max), format(signif(p_lo, 4))))
    }
    hi <- min(2 * lo, power_n_max)
    p_hi <- power_at(hi)
    if (p_hi >= target) break
    lo <- hi
    p_lo <- p_hi
  }
  last_moved <- ""
  same_end <- FALSE
  while (hi - lo > 1) {
    z <- stats::qnorm(c(p_lo, p_hi, target))
    probe <- NA_real_
    if (!same_end && all(is.finite(z)) && z[2] > z[1]) {
      root <- sqrt(lo) + (z[3] - z[1]) * (sqrt(hi) - sqrt(lo)) / (z[2] - z[1])
      probe <- min(max(ceiling(root * root), lo + 1), hi - 1)
    }
    if (is.na(probe)) {
      probe <- floor((lo + hi) / 2)
    }
    p <- power_at(probe)
    moved <- if (p >= target) "hi" else "lo"
    if (moved == "hi") {
      hi <- probe
      p_hi <- p
    } else {
      lo <- probe
      p_lo <- p
    }
    same_end <- moved == last_moved && !same_end
    last_moved <- moved
  }
  list(n = hi, power = p_hi)
}

power_land_test <- function(n = NULL, sdlog, ratio, conf.level = 0.95, power = NULL,
                            alternative = c("less", "greater")) {
  call <- sys.call()
  check_one_unknown(n, power, call)
  if (!is.null(n)) {
    check_sizes(n, call)
  }
  sdlog <- check_positive(sdlog, "sdlog", call)
  ratio <- check_positive(ratio, "ratio", call)
  conf.level <- check_probability(conf.level, "conf.level", call)
  if (!is.null(power)) {
    power <- check_probability(power, "power", call)
  }
  alternative <- check_alternative(alternative, call, c("less", "greater"))
  if (is.null(n)) {
    check_ratio_side(ratio, alternative, conf.level, call)
  }

  power_at <- function(size) {
    land_power(size, sdlog, ratio, conf.level, alternative, call)
  }
  method <- "Exact power of Land's one-sided test for a lognormal mean"
  note <- paste("ratio is the true mean over mu, the mean under the null hypothesis;",
                "sdlog is the standard deviation of the logarithms")
  if (is.null(power)) {
    n <- as.double(n)
    power <- vapply(n, power_at, 0)
  } else {
    target <- power
    found <- solve_land_n(target, power_at, call)
    n <- found$n
    power <- found$power
    note <- paste0(note, "; n is the smallest sample size whose power reaches ",
                   format(target))
  }
  structure(list(n = n, sdlog = sdlog, ratio = ratio, conf.level = conf.level,
                 power = power, alternative = alternative, note = note, method = method),
            class = "power.htest")
}
