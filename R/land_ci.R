# Land's exact confidence limits for the mean exp(mu + sigma^2/2) of a lognormal population,
# from raw data or from the sample size, mean and standard deviation of the logarithms,
# returned as an "htest" object that prints like t.test().

land_ci <- function(x, conf.level = 0.95, alternative = c("two.sided", "less", "greater"),
                    na.rm = FALSE, mu = NULL) {
  call <- sys.call()
  data.name <- paste(deparse(substitute(x)), collapse = " ")
  na.rm <- check_flag(na.rm, "na.rm", call)
  x <- check_sample(x, na.rm, call)
  y <- log(as.double(x))
  s <- stats::sd(y)
  if (!(s > 0)) {
    stop_arg(call, "'x' has all values equal: the standard deviation of its logarithms is 0")
  }
  land_htest(as.double(length(y)), mean(y), s, conf.level, alternative, mu, data.name, call)
}

land_ci_summary <- function(n, meanlog, sdlog, conf.level = 0.95,
                            alternative = c("two.sided", "less", "greater"), mu = NULL) {
  call <- sys.call()
  check_count(n, "n", 3, call)
  check_finite(meanlog, "meanlog", call)
  check_positive(sdlog, "sdlog", call)
  data.name <- sprintf("n = %s, meanlog = %s, sdlog = %s",
                       format(n), format(meanlog), format(sdlog))
  land_htest(as.double(n), as.double(meanlog), as.double(sdlog), conf.level, alternative,
             mu, data.name, call)
}

# Finney's g: exp(ybar) * g_n(s^2 / 2) is the minimum-variance unbiased estimator of the
# lognormal mean. g_n(t) is the confluent limit function 0F1(; (n - 1)/2; (n - 1)^2 t / (2n)),
# summed term by term; each term is the last times (n - 1)^2 t / (n k (n + 2k - 3)), so the
# series converges like that of exp and its terms stay positive.
finney_g <- function(n, t) {
  total <- term <- rep(1, length(t))
  for (k in seq_len(1000L)) {
    term <- term * (n - 1)^2 * t / (n * k * (n + 2 * k - 3))
    total <- total + term
    if (all(term <= 1e-17 * total)) break
  }
  total
}

# Builds the htest object from the log-scale summaries. The limit at level q is
#   exp(ybar + s^2/2 + s * H / sqrt(n - 1)),
# with H = lands_C(s, n - 1, q) for an upper limit and lands_C(s, n - 1, 1 - q) for a lower.
land_htest <- function(n, ybar, s, conf.level, alternative, mu, data.name, call) {
  conf.level <- check_probability(conf.level, "conf.level", call)
  alternative <- check_alternative(alternative, call)
  mu <- check_mu(mu, call)
  nu <- n - 1
  limit <- function(q, side) {
    h <- lands_C(s, nu, if (side == "upper") q else 1 - q)
    if (is.nan(h)) {
      warning(simpleWarning(sprintf(
        "the %s limit is beyond the reach of Land's method for n = %s, sdlog = %s at level %s; it is NA",
        side, format(n), format(s), format_level(q)), call))
      return(NA_real_)
    }
    exp(ybar + s * s / 2 + s * h / sqrt(nu))
  }
  conf.int <- switch(alternative,
    two.sided = {
      tail <- (1 - conf.level) / 2
      c(limit(1 - tail, "lower"), limit(1 - tail, "upper"))
    },
    less = c(0, limit(conf.level, "upper")),
    greater = c(limit(conf.level, "lower"), Inf))
  attr(conf.int, "conf.level") <- conf.level
  test <- if (!is.null(mu)) {
    p <- land_p_value(n, ybar, s, mu, alternative, call)
    # A bound carries its side ("below" or "above") for print(); an exact p-value has none.
    c(list(p.value = as.vector(p)),
      if (!is.null(attr(p, "bound"))) list(p.value.bound = attr(p, "bound")),
      list(null.value = c(mean = mu)))
  }
  structure(c(list(
    parameter = c(n = n)), test, list(
    conf.int = conf.int,
    estimate = c("mean (minimum-variance unbiased)" = exp(ybar) * finney_g(n, s * s / 2)),
    alternative = alternative,
    method = "Land's exact confidence interval for a lognormal mean",
    data.name = data.name,
    meanlog = ybar,
    sdlog = s)), class = if (is.null(test$p.value.bound)) "htest" else c("land_htest", "htest"))
}

# An htest whose p-value is a bound prints as "p-value < bound" (or "> bound").
print.land_htest <- function(x, ...) {
  plain <- x
  class(plain) <- "htest"
  out <- utils::capture.output(print(plain, ...))
  sign <- if (identical(x$p.value.bound, "above")) "p-value > " else "p-value < "
  cat(sub("p-value = ", sign, out, fixed = TRUE), sep = "\n")
  invisible(x)
}

# Land's exact p-value for the hypothesis that the lognormal mean is mu, read off the limits.
#
# With G(P) = lands_C(s, nu, 1 - P), the H of the lower limit at confidence 1 - P, the upper
# limit at confidence c is exp(ybar + s^2/2 + s G(1 - c) / sqrt(nu)) and the lower limit at
# confidence c the same with G(c). G decreases in P, so there is one P* with G(P*) = h, the
# H that puts a limit at mu: mu is the upper limit at confidence 1 - P* and the lower limit
# at confidence P*. The p-value is P* for "less", 1 - P* for "greater" and twice the smaller
# of the two for "two.sided", so that mu lies outside the 1 - alpha interval exactly when
# p < alpha. The root is sought for the smaller tail pi = min(P*, 1 - P*), on the logit
# scale, so that a small p-value is found to a relative accuracy.
#
# The native routine receives a level and takes its complement, so the tail it really
# evaluates is 1 - (1 - pi), a multiple of 2^-53: near 1e-10 neighbouring levels lie 1e-6
# apart in relative terms. Each point of the search is therefore moved to the level that is
# actually evaluated, and the root is interpolated between the closest levels either side.
land_p_value <- function(n, ybar, s, mu, alternative, call) {
  nu <- n - 1
  h <- (log(mu) - ybar - s * s / 2) * sqrt(nu) / s
  h_mid <- lands_C(s, nu, 0.5)
  if (is.nan(h_mid)) {
    # Not even the limits at confidence 1/2 can be computed: there is no bound to give.
    warning(simpleWarning(sprintf(
      "the p-value is beyond the reach of Land's method for n = %s, sdlog = %s; it is NA",
      format(n), format(s)), call))
    return(NA_real_)
  }
  # upper: mu lies above the limits at confidence 1/2, so pi = P* and the limit that meets
  # mu is the upper limit at confidence 1 - pi; otherwise pi = 1 - P*, the lower limit.
  upper <- h > h_mid
  # d(pi) >= 0 when the one-sided interval at confidence 1 - pi towards mu reaches mu;
  # d decreases as pi grows.
  d <- function(pi) {
    if (upper) lands_C(s, nu, 1 - pi) - h else h - lands_C(s, nu, pi)
  }
  from_tail <- function(pi) {
    switch(alternative,
      two.sided = min(1, 2 * pi),
      less = if (upper) pi else 1 - pi,
      greater = if (upper) 1 - pi else pi)
  }
  # Whether the p-value is the small tail itself (needing it to a relative accuracy) or
  # one minus it (needing it only to an absolute accuracy).
  small <- alternative == "two.sided" || (alternative == "less") == upper
  # A d within this of 0 is the rounding of H: the level is then the root.
  tol_f <- 1e-13 * (1 + abs(h))

  fa <- if (upper) h_mid - h else h - h_mid
  if (fa == 0) {
    return(from_tail(0.5))
  }
  # Walk down from the middle in steps of 2 on the logit scale (a factor of about 7.4 in
  # pi) until the interval reaches mu; the levels near 0, which are costly and may lie
  # beyond the method's reach, are visited only when the p-value lies there.
  a <- 0
  u_floor <- stats::qlogis(2^-53)
  repeat {
    b <- evaluated_logit(max(a - 2, u_floor))
    fb <- d(logit_tail(b))
    if (is.nan(fb)) {
      return(p_bound(a, fa, b, d, from_tail, small, n, s, tol_f, call))
    }
    if (fb >= 0) {
      break
    }
    if (!small && logit_tail(b) < 1e-10) {
      # The p-value is 1 - pi with pi below 1e-10, which fixes it to that accuracy.
      return(from_tail(logit_tail(b) / 2))
    }
    if (b <= u_floor) {
      return(p_bound(b, fb, NULL, d, from_tail, small, n, s, tol_f, call))
    }
    a <- b
    fa <- fb
  }
  from_tail(logit_tail(logit_root(b, fb, a, fa, d, tol_f)))
}

# The tail probability at logit u, and the logit of the nearest tail that the native
# routine can evaluate (a multiple of 2^-53, see above).
logit_tail <- function(u) stats::plogis(u)
evaluated_logit <- function(u) stats::qlogis(1 - (1 - stats::plogis(u)))

# The root of d(logit_tail(u)) between lo (d >= 0) and hi (d < 0), by regula falsi with the
# Illinois modification on levels the routine evaluates exactly; the last step interpolates
# linearly between the closest levels either side, which is exact to the square of their
# distance once the bracket is narrow. A level whose d is within tol_f of 0 (the rounding
# of H) is the root.
logit_root <- function(lo, f_lo, hi, f_hi, d, tol_f) {
  w_lo <- f_lo
  w_hi <- f_hi
  last <- 0L
  for (iteration in seq_len(100L)) {
    if (f_lo == 0) {
      return(lo)
    }
    if (hi - lo <= 1e-11) {
      break
    }
    u <- lo + w_lo * (hi - lo) / (w_lo - w_hi)
    # A point that the grid of levels moves onto an end gives way to the midpoint; with no
    # level strictly inside the bracket, the search is done.
    u <- evaluated_logit(u)
    if (!(u > lo && u < hi)) {
      u <- evaluated_logit((lo + hi) / 2)
      if (!(u > lo && u < hi)) {
        break
      }
    }
    f <- d(logit_tail(u))
    if (is.nan(f)) {
      # Not seen inside a bracket whose ends were both reached; should it happen, the
      # closest level known to reach mu is the answer.
      return(lo)
    }
    if (abs(f) <= tol_f) {
      return(u)
    }
    if (f >= 0) {
      lo <- u
      f_lo <- w_lo <- f
      if (last == 1L) w_hi <- w_hi / 2
      last <- 1L
    } else {
      hi <- u
      f_hi <- w_hi <- f
      if (last == -1L) w_lo <- w_lo / 2
      last <- -1L
    }
  }
  lo + f_lo * (hi - lo) / (f_lo - f_hi)
}

# A p-value beyond the method's reach. `a` is the smallest logit reached at which the limit
# was still short of mu (d(a) = fa < 0, so the tail is below logit_tail(a)); `b` is the
# first logit at which the limit could not be computed (NULL at the smallest level the
# routine can take). A few halvings of the step close in on the edge of the reach; if one
# of them reaches mu after all, the p-value is found as usual.
p_bound <- function(a, fa, b, d, from_tail, small, n, s, tol_f, call) {
  if (!is.null(b)) {
    for (halving in 1:3) {
      m <- evaluated_logit((a + b) / 2)
      if (!(m < a && m > b)) break
      fm <- d(logit_tail(m))
      if (is.nan(fm)) {
        b <- m
      } else if (fm >= 0) {
        return(from_tail(logit_tail(logit_root(m, fm, a, fa, d, tol_f))))
      } else {
        a <- m
        fa <- fm
      }
    }
  }
  bound <- from_tail(logit_tail(a))
  warning(simpleWarning(sprintf(
    "the p-value lies beyond the reach of Land's method for n = %s, sdlog = %s; it is %s %s and that bound is returned",
    format(n), format(s), if (small) "below" else "above", format_level(bound)), call))
  structure(bound, bound = if (small) "below" else "above")
}
