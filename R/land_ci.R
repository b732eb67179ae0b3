# Land's exact confidence limits for the mean exp(mu + sigma^2/2) of a lognormal population,
# from raw data or from the sample size, mean and standard deviation of the logarithms,
# returned as an "htest" object that prints like t.test().

land_ci <- function(x, conf.level = 0.95, alternative = c("two.sided", "less", "greater"),
                    na.rm = FALSE) {
  call <- sys.call()
  data.name <- paste(deparse(substitute(x)), collapse = " ")
  na.rm <- check_flag(na.rm, "na.rm", call)
  if (!is.numeric(x) || is.factor(x)) {
    stop_arg(call, "'x' must be a numeric vector")
  }
  if (anyNA(x)) {
    if (!na.rm) {
      stop_arg(call, "'x' contains missing values; use na.rm = TRUE to drop them")
    }
    x <- x[!is.na(x)]
  }
  bad <- which(!(x > 0 & is.finite(x)))
  if (length(bad)) {
    stop_arg(call, "'x' must contain only positive finite values, but x[", bad[1L],
             "] is ", format(x[bad[1L]]))
  }
  if (length(x) < 3L) {
    stop_arg(call, "'x' must have at least 3 usable values, not ", length(x))
  }
  y <- log(as.double(x))
  s <- stats::sd(y)
  if (!(s > 0)) {
    stop_arg(call, "'x' has all values equal: the standard deviation of its logarithms is 0")
  }
  land_htest(as.double(length(y)), mean(y), s, conf.level, alternative, data.name, call)
}

land_ci_summary <- function(n, meanlog, sdlog, conf.level = 0.95,
                            alternative = c("two.sided", "less", "greater")) {
  call <- sys.call()
  if (!is.numeric(n) || length(n) != 1L || is.na(n) || !is.finite(n) || n < 3 ||
      n != floor(n)) {
    stop_arg(call, "'n' must be a single whole number of at least 3")
  }
  if (!is.numeric(meanlog) || length(meanlog) != 1L || !is.finite(meanlog)) {
    stop_arg(call, "'meanlog' must be a single finite number")
  }
  if (!is.numeric(sdlog) || length(sdlog) != 1L || !is.finite(sdlog) || !(sdlog > 0)) {
    stop_arg(call, "'sdlog' must be a single positive finite number")
  }
  data.name <- sprintf("n = %s, meanlog = %s, sdlog = %s",
                       format(n), format(meanlog), format(sdlog))
  land_htest(as.double(n), as.double(meanlog), as.double(sdlog), conf.level, alternative,
             data.name, call)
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
land_htest <- function(n, ybar, s, conf.level, alternative, data.name, call) {
  conf.level <- check_conf_level(conf.level, call)
  alternative <- check_alternative(alternative, call)
  nu <- n - 1
  limit <- function(q, side) {
    h <- lands_C(s, nu, if (side == "upper") q else 1 - q)
    if (is.nan(h)) {
      warning(simpleWarning(sprintf(
        "the %s limit is beyond the reach of Land's method for n = %s, sdlog = %s at level %s; it is NA",
        side, format(n), format(s), format(q)), call))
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
  structure(list(
    parameter = c(n = n),
    conf.int = conf.int,
    estimate = c("mean (minimum-variance unbiased)" = exp(ybar) * finney_g(n, s * s / 2)),
    alternative = alternative,
    method = "Land's exact confidence interval for a lognormal mean",
    data.name = data.name,
    meanlog = ybar,
    sdlog = s), class = "htest")
}
