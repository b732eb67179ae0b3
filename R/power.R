# The exact power of Land's test for a lognormal mean, one-sided or equal-tailed, and the
# sample size or the ratio that reaches a given power, returned as a "power.htest" object
# like power.t.test().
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
# power is E[pnorm(-c(s))] with that H. "two.sided" rejects when mu0 lies outside the
# equal-tailed interval, whose limits are the one-sided limits at (1 + conf.level)/2: the
# lower limit above mu0 and the upper limit below it are disjoint events (the lower limit is
# below the upper one), so the power is the sum of the two one-sided powers at that level.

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
# Beyond qnorm(conditional power) = +-step_depth the conditional power is within 6.2e-16 of
# 1 or 0. Where it crosses these depths (found to step_tol on log s) the integral is split,
# so that a sharp step in the conditional power is met by the quadrature as a piece of its
# own, not hunted down by bisection of the whole range.
step_depth <- 8
step_tol <- 1e-3
# Solving for the ratio: the tolerance on log(ratio), and the furthest ratio searched,
# exp(-+log_ratio_max). Within it sigma^2/2 + |log(ratio)| stays far enough below 200 for
# the bound on the nodes where H is beyond reach (conditional_power) to hold for sdlog up
# to about 10.
ratio_tol <- 1e-6
log_ratio_max <- 100

# The fields of a power.htest object that broom's tidy() keeps, under which the object
# repeats ratio, sdlog and the size of the test; printing leaves them out.
broom_fields <- c("delta", "sd", "sig.level")

# Land's H for a vector of s at one n and one level (lands_C takes the degrees of freedom).
h_vector <- function(s, nu, level, status) {
  status$add(length(s))
  vapply(s, function(si) lands_C(si, nu, level), 0)
}

# The conditional power pnorm(+-c(s)) at the ratios s / sigma in x.
conditional_power <- function(x, n, sigma, ratio, conf.level, alternative, status) {
  nu <- n - 1
  s <- sigma * x
  upper <- alternative == "less"
  at_level <- function(level, keep) {
    sk <- s[keep]
    h <- h_vector(sk, nu, if (upper) level else 1 - level, status)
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

# Where qnorm(conditional power) crosses step_depth and -step_depth between x = lo and hi,
# each crossing whose sign change the two ends show, sorted. Any points would give the same
# integral; these make each piece smooth when the conditional power falls from 1 to 0 over a
# small part of the range, as it does when sigma sqrt(n) is large.
step_edges <- function(lo, hi, depth_at) {
  ends <- depth_at(c(lo, hi))
  edges <- numeric()
  for (depth in c(step_depth, -step_depth)) {
    f <- ends - depth
    if (f[1] * f[2] < 0) {
      root <- stats::uniroot(function(u) depth_at(exp(u)) - depth, log(c(lo, hi)),
                             f.lower = f[1], f.upper = f[2], tol = step_tol)$root
      edges <- c(edges, exp(root))
    }
  }
  sort(edges)
}

# The quantiles of x = s / sigma, sqrt(chi-squared on nu degrees of freedom / nu), that
# leave power_tail in each tail: the ends of the power's integral.
x_range <- function(nu) {
  c(sqrt(stats::qchisq(power_tail, nu) / nu),
    sqrt(stats::qchisq(power_tail, nu, lower.tail = FALSE) / nu))
}

# Whether the power at each sample size in n can be integrated at all: the quantiles of x
# lie about 9 / sqrt(nu) apart, and from n of about 3e33 on they are the same double, x
# being 1 to its last bit, so that the integral has no width to work on (it came out 0,
# and at 1e308, where 2 nu overflows, it stopped with a non-finite integrand).
power_resolved <- function(n) {
  vapply(n, function(size) {
    ends <- x_range(size - 1)
    ends[1] < ends[2]
  }, NA)
}

# The one-sided power at one whole n >= 3: the integral over x = s / sigma of the conditional
# power times the density of x, 2 nu x dchisq(nu x^2, nu), between the quantiles of x that
# leave power_tail in each tail, in pieces split at the step's edges, each piece asked for
# its share of power_tol.
land_power <- function(n, sigma, ratio, conf.level, alternative, call, status) {
  nu <- n - 1
  ends <- x_range(nu)
  lo <- ends[1]
  hi <- ends[2]
  cond <- function(x) conditional_power(x, n, sigma, ratio, conf.level, alternative, status)
  depth_at <- function(x) pmin(pmax(stats::qnorm(cond(x)), -40), 40)
  ends <- c(lo, step_edges(lo, hi, depth_at), hi)
  total <- chi_mixture(cond, nu, ends, power_tol, power_tol, function(fit) {
    warning(simpleWarning(sprintf(
      "the power for n = %s may be inaccurate: the integral stopped with \"%s\" (estimated error %.1e)",
      format(n), fit$message, fit$abs.error), call))
  })
  min(max(total, 0), 1)
}

# The power of the test named by alternative at one whole n.
test_power <- function(n, sigma, ratio, conf.level, alternative, call, status) {
  if (alternative != "two.sided") {
    return(land_power(n, sigma, ratio, conf.level, alternative, call, status))
  }
  level <- (1 + conf.level) / 2
  min(land_power(n, sigma, ratio, level, "less", call, status) +
        land_power(n, sigma, ratio, level, "greater", call, status), 1)
}

# An upper bound on the power of any test of size alpha of the mean, one-sided or not, at the
# sample sizes n: the power of the most powerful test when one of mu and sigma is known. Land's
# test has size alpha on the whole null boundary, so also where sigma is fixed at its true
# value (or mu is), and no test of that size is more powerful there than the most powerful
# test of the simpler problem:
#  - sigma known: the z test on ybar, power pnorm(|log(ratio)| sqrt(n) / sigma - z);
#  - mu known: the chi-squared test on the sum of (y - mu)^2, which is sigma^2 chi-squared
#    on n degrees of freedom, against the null boundary sigma0^2 = sigma^2 - 2 log(ratio).
# The first is close when sigma is small, the second when it is large.
power_bound <- function(n, sigma, ratio, alpha) {
  shift <- abs(log(ratio))
  known_sigma <- stats::pnorm(shift * sqrt(n) / sigma - stats::qnorm(alpha, lower.tail = FALSE))
  scale <- 1 - 2 * log(ratio) / (sigma * sigma)
  known_mu <- if (ratio < 1) {
    stats::pchisq(scale * stats::qchisq(alpha, n), n)
  } else if (scale > 0) {
    stats::pchisq(scale * stats::qchisq(alpha, n, lower.tail = FALSE), n, lower.tail = FALSE)
  } else {
    1  # no sigma > 0 puts the mean at mu0 with mu known: no bound from that problem
  }
  pmin(known_sigma, known_mu)
}

# A power printed with four significant digits of its distance from 1 when it is near 1,
# so that a power just short of a target near 1 is told from it.
format_power <- function(p) {
  digits <- if (is.finite(p) && p > 0.5 && p < 1) max(4, ceiling(-log10(1 - p)) + 3) else 4
  format(signif(p, digits), digits = digits)
}

# The smallest whole n >= from whose power reaches target, the power rising with n. Doubling
# from `from` brackets it; the bracket is then narrowed on whole numbers, each probe placed
# by linear interpolation of qnorm(power) against sqrt(n), nearly linear for a test whose
# standard error falls like 1/sqrt(n), and at the midpoint when two probes in a row have
# moved the same end of the bracket or the interpolation is not usable. `searching` is told
# the bracket before each power is computed.
solve_land_n <- function(target, power_at, call, from = 3,
                         searching = function(lo, hi) NULL) {
  lo <- from
  searching(lo - 1, NA)
  p_lo <- power_at(lo)
  if (p_lo >= target) {
    return(list(n = lo, power = p_lo))
  }
  repeat {
    if (lo >= power_n_max) {
      stop_arg(call, sprintf(
        "the target power %s is out of reach: at n = %s, the largest sample size searched, the power is only %s",
        format_level(target), format(power_n_max), format_power(p_lo)))
    }
    hi <- min(2 * lo, power_n_max)
    searching(lo, NA)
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
    searching(lo, hi)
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

# The sample size: the bound rules out every n below the first where it reaches the target,
# and a target it keeps out of reach up to power_n_max is reported without computing a power.
land_sample_size <- function(target, sigma, ratio, conf.level, alternative, call, status) {
  sizes <- seq(3, power_n_max)
  bound <- power_bound(sizes, sigma, ratio, 1 - conf.level)
  reached <- which(bound >= target)
  if (!length(reached)) {
    stop_arg(call, sprintf(
      "the target power %s is out of reach: at n = %s, the largest sample size searched, the power is at most %s",
      format_level(target), format(power_n_max), format_power(bound[length(bound)])))
  }
  searching <- function(lo, hi) {
    status$stage(sprintf("power_land_test: searching n %s for power %s",
                         if (is.na(hi)) paste("above", lo) else sprintf("from %s to %s", lo + 1, hi),
                         format_level(target)))
  }
  power_at <- function(size) test_power(size, sigma, ratio, conf.level, alternative, call, status)
  solve_land_n(target, power_at, call, from = as.double(sizes[reached[1L]]),
               searching = searching)
}

# The ratio nearest 1, on one side of it (direction -1 below, +1 above), whose power at n
# reaches target. The power rises as |log(ratio)| grows; the bound gives the nearest distance
# that can reach the target, the search doubles it until the power does, and uniroot then
# narrows to ratio_tol.
land_ratio <- function(target, n, sigma, conf.level, alternative, direction, call, status) {
  power_at <- function(u) {
    status$stage(sprintf("power_land_test: searching ratio for power %s at ratio = %s",
                         format_level(target), format(exp(direction * u), digits = 6)))
    test_power(n, sigma, exp(direction * u), conf.level, alternative, call, status) - target
  }
  bound_at <- function(u) power_bound(n, sigma, exp(direction * u), 1 - conf.level) - target
  far <- log_ratio_max
  furthest <- exp(direction * far)
  if (bound_at(far) < 0) {
    stop_arg(call, sprintf(
      "the target power %s is out of reach for n = %s: at ratio = %s, the furthest from 1 searched, the power is at most %s",
      format_level(target), format(n), format(furthest), format_power(bound_at(far) + target)))
  }
  near <- stats::uniroot(bound_at, c(0, far), tol = ratio_tol)$root
  f_near <- power_at(near)
  if (f_near >= 0) {
    return(exp(direction * near))
  }
  repeat {
    # The bound may reach the target at ratio = 1 itself (a target at the size of the test,
    # 1 - conf.level, to its last bits): doubling then starts from the tolerance, not 0.
    out <- min(max(2 * near, ratio_tol), far)
    f_out <- power_at(out)
    if (f_out >= 0) break
    if (out >= far) {
      stop_arg(call, sprintf(
        "the target power %s is out of reach for n = %s: at ratio = %s, the furthest from 1 searched, the power is only %s",
        format_level(target), format(n), format(furthest), format_power(f_out + target)))
    }
    near <- out
    f_near <- f_out
  }
  root <- stats::uniroot(power_at, c(near, out), f.lower = f_near, f.upper = f_out,
                         tol = ratio_tol)$root
  exp(direction * root)
}

# A status line for long computations: once the work has run for velbrook.progress.delay
# seconds (2 by default), as land_h's progress bar, it says what is being computed and how
# many values of H it has taken, rewritten in place at most every status_interval seconds.
status_interval <- 0.25

power_status <- function(enabled) {
  if (!enabled) {
    return(list(stage = function(text) NULL, add = function(k) NULL, finish = function() NULL))
  }
  delay <- getOption("velbrook.progress.delay", 2)
  start <- now()
  shown_at <- -Inf
  width <- 0L
  stage <- "power_land_test"
  count <- 0
  show <- function() {
    at <- now()
    if (at - start < delay || at - shown_at < status_interval) {
      return(invisible())
    }
    line <- sprintf("%s: %s values of H", stage, format(count, big.mark = ","))
    cat("\r", formatC(line, width = -width), sep = "")
    utils::flush.console()
    width <<- max(width, nchar(line))
    shown_at <<- at
  }
  list(stage = function(text) {
         stage <<- text
         show()
       },
       add = function(k) {
         count <<- count + k
         show()
       },
       finish = function() if (width > 0L) cat("\n"))
}

power_land_test <- function(n = NULL, sdlog, ratio = NULL, conf.level = 0.95, power = NULL,
                            alternative = c("less", "greater", "two.sided"), sig.level = NULL,
                            progress = getOption("velbrook.progress", interactive())) {
  call <- sys.call()
  unknown <- check_one_unknown(n, power, ratio, call)
  if (!is.null(n)) {
    check_sizes(n, call)
  }
  sdlog <- check_positive(sdlog, "sdlog", call)
  if (!is.null(ratio)) {
    ratio <- check_positive(ratio, "ratio", call)
  }
  conf.level <- check_test_level(conf.level, sig.level, !missing(conf.level), call)
  if (!is.null(power)) {
    power <- check_probability(power, "power", call)
  }
  alternative <- check_alternative(alternative, call, c("less", "greater", "two.sided"))
  progress <- check_flag(progress, "progress", call)
  if (unknown != "power") {
    check_target_power(power, power_tol, call)
  }
  if (unknown == "n") {
    check_ratio_side(ratio, alternative, conf.level, call)
  }
  if (unknown == "ratio") {
    check_ratio_unknown(n, power, conf.level, call)
    if (!power_resolved(n)) {
      stop_arg(call, "'n' = ", format(n), " is too large to compute ratio: at so large a ",
               "sample s / sdlog is 1 to the last digit of double precision, and the power ",
               "cannot be integrated")
    }
  }

  status <- power_status(progress)
  on.exit(status$finish())
  method <- sprintf("Exact power of Land's %s test for a lognormal mean",
                    if (alternative == "two.sided") "equal-tailed two-sided" else "one-sided")
  note <- paste("ratio is the true mean over mu, the mean under the null hypothesis;",
                "sdlog is the standard deviation of the logarithms")
  if (unknown == "power") {
    n <- as.double(n)
    resolved <- power_resolved(n)
    if (!all(resolved)) {
      warning(simpleWarning(sprintf(
        "the power for n = %s (%d of %d sizes) cannot be computed: at so large a sample s / sdlog is 1 to the last digit of double precision, and its distribution cannot be integrated; it is NA",
        format(n[!resolved][1L]), sum(!resolved), length(n)), call))
    }
    power <- vapply(seq_along(n), function(i) {
      if (!resolved[i]) {
        return(NA_real_)
      }
      status$stage(sprintf("power_land_test: the power at n = %s%s", format(n[i]),
                           if (length(n) > 1L) sprintf(" (%d of %d)", i, length(n)) else ""))
      test_power(n[i], sdlog, ratio, conf.level, alternative, call, status)
    }, 0)
  } else if (unknown == "n") {
    found <- land_sample_size(power, sdlog, ratio, conf.level, alternative, call, status)
    note <- paste0(note, "; n is the smallest sample size whose power reaches ",
                   format_level(power))
    n <- found$n
    power <- found$power
  } else {
    n <- as.double(n)
    directions <- switch(alternative, less = -1, greater = 1, two.sided = c(-1, 1))
    ratio <- vapply(directions, function(direction) {
      land_ratio(power, n, sdlog, conf.level, alternative, direction, call, status)
    }, 0)
    note <- paste0(note, "; ratio is the ratio nearest 1 ",
                   if (length(ratio) > 1L) "on each side " else "",
                   "whose power reaches ", format_level(power))
  }
  structure(list(n = n, sdlog = sdlog, ratio = ratio, conf.level = conf.level,
                 power = power, alternative = alternative, note = note, method = method,
                 delta = ratio, sd = sdlog, sig.level = 1 - conf.level),
            class = c("land_power_htest", "power.htest"))
}

print.land_power_htest <- function(x, ...) {
  shown <- unclass(x)[setdiff(names(x), broom_fields)]
  class(shown) <- "power.htest"
  print(shown, ...)
  invisible(x)
}
