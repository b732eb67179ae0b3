# Land's exact confidence limits for the mean exp(mu + sigma^2/2) of a lognormal population,
# from raw data or from the sample size, mean and standard deviation of the logarithms,
# returned as an "htest" object that prints like t.test(); with a hypothesised mean, also
# Land's exact test of it.

land_ci <- function(x, conf.level = 0.95, alternative = c("two.sided", "less", "greater"),
                    na.rm = FALSE, mu = NULL, censored = NULL,
                    method = c("mle-bootstrap", "ros-land"), seed = 1,
                    replicates = 5000) {
  call <- sys.call()
  data.name <- paste(deparse(substitute(x)), collapse = " ")
  checked <- censored_call(x, censored, na.rm, method, seed, replicates, call)
  if (!any(checked$sample$censored)) {
    y <- log_summaries(checked$sample$x, call)
    return(land_htest(y$n, y$ybar, y$s, conf.level, alternative, mu, data.name, call))
  }
  if (!is.null(mu)) {
    stop_arg(call, "'mu' must be NULL for a sample with non-detects: Land's exact test ",
             "needs every value measured")
  }
  censored_htest("mean", NULL, checked, conf.level, alternative, data.name, call,
                 function(n, ybar, s, conf.level, alternative) {
                   land_htest(n, ybar, s, conf.level, alternative, NULL, data.name, call)
                 })
}

land_ci_summary <- function(n, meanlog, sdlog, conf.level = 0.95,
                            alternative = c("two.sided", "less", "greater"), mu = NULL) {
  call <- sys.call()
  check_summary_n(n, call)
  check_finite(meanlog, "meanlog", call)
  check_positive(sdlog, "sdlog", call)
  # n is printed with the p-value, as the parameter.
  data.name <- sprintf("meanlog = %s, sdlog = %s", format(meanlog), format(sdlog))
  land_htest(as.double(n), as.double(meanlog), as.double(sdlog), conf.level, alternative,
             mu, data.name, call)
}

# log g_n(t) for Finney's g: exp(ybar) * g_n(s^2 / 2) is the minimum-variance unbiased
# estimator of the lognormal mean. g_n(t) is the confluent limit function
# 0F1(; (n - 1)/2; (n - 1)^2 t / (2n)), a series of positive terms, each the last times
#   z_k = ((n - 1)/n) ((n - 1)/(n + 2k - 3)) t / k,
# a product written so that no factor overflows whatever n is. The terms rise while z_k > 1
# and then fall faster than geometrically; they are summed on the log scale relative to the
# largest, in blocks, until a term falls below 1e-17 of the sum, so that a g beyond the
# range of doubles still has a finite logarithm.
log_finney_g <- function(n, t) {
  # The largest term is the k-th with z_k near 1, where 2k^2 + m k = c, m = n - 3 and
  # c = (n - 1)^2 t / n: k = 2c / (m + sqrt(m^2 + 8c)), with m^2 kept from overflowing.
  m <- n - 3
  c_top <- (n - 1) * ((n - 1) / n) * t
  k_top <- 2 * c_top / (m + if (m > 0) m * sqrt(1 + (8 * c_top / m) / m) else sqrt(8 * c_top))
  # k_top is NaN where s^2 or c_top overflows (Inf / Inf): no largest term is in reach then.
  if (!isTRUE(k_top < finney_max_terms)) {
    return(NaN)
  }
  block <- 1024L
  log_term <- 0  # the log of the last term summed
  log_total <- 0  # the log of the sum so far
  for (start in seq(1, finney_max_terms, by = block)) {
    k <- start:(start + block - 1)
    z <- ((n - 1) / n) * ((n - 1) / (n + 2 * k - 3)) * t / k
    logs <- log_term + cumsum(log(z))
    top <- max(log_total, logs)
    log_total <- top + log(exp(log_total - top) + sum(exp(logs - top)))
    log_term <- logs[block]
    if (z[block] < 1 && log_term - log_total < log(1e-17)) {
      return(log_total)
    }
  }
  NaN
}

# Terms of Finney's series summed at most: enough for s^2/2 up to about 1e7 (the series
# needs about s^2/2 + 40 s terms for large n, far fewer for small n).
finney_max_terms <- 2^24

# The range of the double exponent: exp() of a log-scale value above log_double_max is
# infinite, and below log_double_min it is subnormal (with fewer digits) or 0.
log_double_max <- log(.Machine$double.xmax)
log_double_min <- log(.Machine$double.xmin)

# exp(v) for a log-scale result, with a warning naming the result when it lies outside the
# range of normal doubles, where it is Inf, 0 or a subnormal number with lost digits.
exp_reported <- function(v, what, call) {
  out <- exp(v)
  if (!is.na(v) && (v > log_double_max || v < log_double_min)) {
    warning(simpleWarning(sprintf(
      "the %s is exp(%s), beyond the range of double precision; it is %s",
      what, format(v), format(out)), call))
  }
  out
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
    level <- if (side == "upper") q else 1 - q
    h <- lands_C(s, nu, level)
    if (is.nan(h)) {
      # A level near 0 (a lower limit at a confidence near 1) whose tail the native routine
      # cannot resolve; otherwise Land's equation has no root within the method's search.
      warning(simpleWarning(if (level < core_tail_floor) {
        sprintf("the %s limit at level %s is too extreme for the accuracy of Land's method for n = %s, sdlog = %s; it is NA",
                side, format_level(q), format(n), format(s))
      } else {
        sprintf("the %s limit is beyond the reach of Land's method for n = %s, sdlog = %s at level %s; it is NA",
                side, format(n), format(s), format_level(q))
      }, call))
      return(NA_real_)
    }
    exp_reported(ybar + s * s / 2 + s * h / sqrt(nu), paste(side, "limit"), call)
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
  log_g <- log_finney_g(n, s * s / 2)
  if (is.nan(log_g)) {
    warning(simpleWarning(sprintf(
      "the unbiased estimate needs more than %d terms of its series for n = %s, sdlog = %s; it is NA",
      finney_max_terms, format(n), format(s)), call))
  }
  estimate <- if (is.nan(log_g)) NA_real_ else exp_reported(ybar + log_g, "unbiased estimate", call)
  structure(c(list(
    parameter = c(n = n)), test, list(
    conf.int = conf.int,
    estimate = c("mean (minimum-variance unbiased)" = estimate),
    alternative = alternative,
    method = if (is.null(mu)) "Land's exact confidence interval for a lognormal mean"
             else "Land's exact test and confidence interval for a lognormal mean",
    data.name = data.name,
    meanlog = ybar,
    sdlog = s)), class = c("land_htest", "htest"))
}

# Prints as an htest, with four differences: without mu there is no hypothesis, so no
# "alternative hypothesis" line; the confidence statement says what the limits are (the
# upper or the lower limit alone, or the equal-tailed interval) and of what (the mean, or
# the quantity that a percentile's or an exceedance fraction's result names), since a
# one-sided result printed as an interval (0, U] hides which side was asked for; and a
# p-value that is a bound prints as "p-value < bound" (or "> bound"); and a result from a
# sample with non-detects says how many there are, which method gave the limits, and the
# censored fit (censored_text).
print.land_htest <- function(x, digits = getOption("digits"), ...) {
  plain <- x
  class(plain) <- "htest"
  if (is.null(x$null.value)) {
    plain$alternative <- NULL
  }
  out <- utils::capture.output(print(plain, digits = digits, ...))
  # print.htest writes the interval as a heading line and a line of the two limits.
  at <- grep(" percent confidence interval:$", out)
  if (length(at) == 1L) {
    quantity <- if (is.null(x$quantity)) "mean" else x$quantity
    out <- c(out[seq_len(at - 1L)], censored_text(x, digits),
             conf_int_text(x$conf.int, x$alternative, digits, quantity),
             out[-seq_len(at + 1L)])
  }
  if (!is.null(x$p.value.bound)) {
    sign <- if (identical(x$p.value.bound, "above")) "p-value > " else "p-value < "
    out <- sub("p-value = ", sign, out, fixed = TRUE)
  }
  cat(out, sep = "\n")
  invisible(x)
}
