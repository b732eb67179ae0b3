# The exposure statistics of a lognormal sample beside its mean: the tolerance factor, the
# percentile with its exact confidence limits, and the exceedance fraction of a limit with
# its exact confidence limits. On the log scale the sample is normal, with mean ybar and
# standard deviation s over n values, and each statistic is a question about the noncentral
# t law of sqrt(n) (ybar - c) / s on n - 1 degrees of freedom (noncentral_t.R):
#  - the p-quantile mu + z_p sigma lies below ybar + K s exactly when
#    (Z + z_p sqrt(n)) / x <= K sqrt(n), with Z = sqrt(n) (mu - ybar) / sigma standard normal
#    and x = s / sigma: a noncentral t with delta = z_p sqrt(n). So
#    K = t'_conf(n - 1, z_p sqrt(n)) / sqrt(n) makes exp(ybar + K s) an upper confidence
#    limit of the p-quantile at level conf, which is also the upper tolerance limit that
#    covers the proportion p of the distribution with confidence conf;
#  - the exceedance fraction of a limit L is pnorm((mu - log L) / sigma) = pnorm(delta /
#    sqrt(n)) with delta the noncentrality of t = sqrt(n) (ybar - log L) / s; its upper limit
#    at level conf is pnorm(delta_U / sqrt(n)) with P(T <= t | delta_U) = 1 - conf, the
#    largest delta under which a t as small as the one observed is still that likely.

# The tolerance factor of one (n, coverage, conf).
tolerance_factor_one <- function(n, coverage, conf) {
  noncentral_t_quantile(n - 1, stats::qnorm(coverage) * sqrt(n), conf) / sqrt(n)
}

# Why a noncentral t quantile or noncentrality at this level came out NaN.
unresolved_cause <- function(level) {
  if (level < nct_level_floor) {
    sprintf("its level %s lies below %s, beyond the reach of the noncentral t computation",
            format(level), format(nct_level_floor))
  } else {
    "the noncentral t quadrature did not reach its tolerance"
  }
}

tolerance_factor <- function(n, coverage = 0.95, conf.level = 0.95) {
  call <- sys.call()
  check_tolerance_args(n, coverage, conf.level, call)
  lengths <- c(length(n), length(coverage), length(conf.level))
  len <- if (all(lengths > 0L)) max(lengths) else 0L
  # As in R's distribution functions, the result takes the attributes (names, dimensions)
  # of the first argument of full length.
  shape <- attributes(list(n, coverage, conf.level)[[match(len, lengths)]])
  n <- rep_len(as.double(n), len)
  coverage <- rep_len(as.double(coverage), len)
  conf.level <- rep_len(as.double(conf.level), len)
  out <- rep(NA_real_, len)
  ok <- !is.na(n) & !is.na(coverage) & !is.na(conf.level)
  out[ok] <- vapply(which(ok), function(i) {
    tolerance_factor_one(n[i], coverage[i], conf.level[i])
  }, 0)
  unresolved <- ok & is.nan(out)
  if (any(unresolved)) {
    i <- which(unresolved)[1L]
    warning(simpleWarning(sprintf(
      "%d of %d tolerance factors could not be computed (first: n = %s, coverage = %s, conf.level = %s: %s); NaN returned",
      sum(unresolved), len, format(n[i]), format_level(coverage[i]),
      format_level(conf.level[i]), unresolved_cause(conf.level[i])), call))
  }
  if (len) {
    attributes(out) <- shape
  }
  out
}

# By default every n to 30, then steps of the kind published tables take, up to 1000.
tolerance_table <- function(n = c(3:30, seq(35, 50, 5), seq(60, 100, 10), 120, 150,
                                  seq(200, 500, 100), seq(600, 1000, 200)),
                            coverage = c(0.90, 0.95, 0.99),
                            conf.level = c(0.70, 0.90, 0.95, 0.99)) {
  call <- sys.call()
  check_grid_args(list(n = n, coverage = coverage, conf.level = conf.level), call)
  check_tolerance_args(n, coverage, conf.level, call)
  # n varies fastest, so each (coverage, conf.level) column is a run of rows in increasing n.
  grid <- expand.grid(n = sort(unique(as.double(n))),
                      coverage = sort(unique(as.double(coverage))),
                      conf.level = sort(unique(as.double(conf.level))), KEEP.OUT.ATTRS = FALSE)
  k <- withCallingHandlers(
    tolerance_factor(grid$n, grid$coverage, grid$conf.level),
    warning = function(w) {
      warning(simpleWarning(conditionMessage(w), call))
      invokeRestart("muffleWarning")
    })
  table <- data.frame(grid, K = k)
  class(table) <- c("tolerance_table", "data.frame")
  table
}

# The table in the layout of the published ones: one row per n, one column per pair of
# coverage and confidence, headed "coverage/confidence" in percent.
as.matrix.tolerance_table <- function(x, ...) {
  percent <- function(v) format(100 * v, trim = TRUE)
  column <- paste0(percent(x$coverage), "/", percent(x$conf.level))
  columns <- unique(column)
  ns <- sort(unique(x$n))
  out <- matrix(NA_real_, length(ns), length(columns),
                dimnames = list(n = format(ns, trim = TRUE), "coverage/confidence" = columns))
  out[cbind(match(x$n, ns), match(column, columns))] <- x$K
  out
}

# An ordinal for a percentage: 95 -> "95th", 1 -> "1st", 99.5 -> "99.5th". The percentage
# is first rounded to 12 digits, so that 100 * (1 - 0.79), 20.999999999999996, is the 21st.
ordinal <- function(percent) {
  percent <- signif(percent, 12)
  text <- format(percent)
  if (percent != floor(percent)) {
    return(paste0(text, "th"))
  }
  last <- percent %% 10
  suffix <- if (percent %% 100 %in% 11:13 || !last %in% 1:3) "th" else c("st", "nd", "rd")[last]
  paste0(text, suffix)
}

# exp(ybar + s K) for the confidence limit of the p-quantile at level q, with K from the
# noncentral t quantile at q; NA with a warning that names the cause where K is NaN.
percentile_limit <- function(n, ybar, s, p, q, side, call) {
  factor <- tolerance_factor_one(n, p, q)
  if (is.nan(factor)) {
    warning(simpleWarning(sprintf("the %s limit could not be computed for n = %s, sdlog = %s: %s; it is NA",
                                  side, format(n), format(s), unresolved_cause(q)), call))
    return(NA_real_)
  }
  exp_reported(ybar + s * factor, paste(side, "limit"), call)
}

# pnorm(delta / sqrt(n)) at the delta where P(T <= t) = q, the confidence limit of the
# exceedance fraction; NA with a warning that names the cause where delta is NaN.
exceedance_limit <- function(n, t, q, side, call) {
  delta <- noncentral_t_delta(n - 1, t, q)
  if (is.nan(delta)) {
    warning(simpleWarning(sprintf("the %s limit could not be computed for n = %s: %s; it is NA",
                                  side, format(n), unresolved_cause(q)), call))
    return(NA_real_)
  }
  stats::pnorm(delta / sqrt(n))
}

# The confidence limits of a statistic on the side or sides that alternative names, from
# limit(level, side), the limit whose level of confidence is `level`; `range` holds the ends
# that a one-sided interval leaves open.
one_or_two_sided <- function(limit, conf.level, alternative, range) {
  conf.int <- switch(alternative,
    less = c(range[1], limit(conf.level, "upper")),
    greater = c(limit(conf.level, "lower"), range[2]),
    two.sided = {
      level <- (1 + conf.level) / 2
      c(limit(level, "lower"), limit(level, "upper"))
    })
  attr(conf.int, "conf.level") <- conf.level
  conf.int
}

# The htest object of percentile_ci() and its summary form, from the log-scale summaries.
percentile_htest <- function(n, ybar, s, p, conf.level, alternative, data.name, call) {
  p <- check_probability(p, "p", call)
  conf.level <- check_probability(conf.level, "conf.level", call)
  alternative <- check_alternative(alternative, call, c("less", "greater", "two.sided"))
  # The limit at confidence q: the upper one uses the noncentral t quantile at q, the lower
  # one at 1 - q.
  limit <- function(q, side) {
    percentile_limit(n, ybar, s, p, if (side == "upper") q else 1 - q, side, call)
  }
  name <- paste(ordinal(100 * p), "percentile")
  estimate <- exp_reported(ybar + stats::qnorm(p) * s, "estimate", call)
  structure(list(
    parameter = c(n = n),
    conf.int = one_or_two_sided(limit, conf.level, alternative, c(0, Inf)),
    estimate = stats::setNames(estimate, name),
    alternative = alternative,
    method = "Exact confidence limits for a lognormal percentile",
    data.name = data.name,
    quantity = name,
    p = p,
    meanlog = ybar,
    sdlog = s), class = c("land_htest", "htest"))
}

# The exposure limit of an exceedance fraction.
check_exposure_limit <- function(limit, call) {
  check_positive(limit, "limit", call, "a single positive finite number, on the scale of the data")
}

# The htest object of exceedance_ci() and its summary form.
exceedance_htest <- function(n, ybar, s, limit, conf.level, alternative, data.name, call) {
  limit <- check_exposure_limit(limit, call)
  conf.level <- check_probability(conf.level, "conf.level", call)
  alternative <- check_alternative(alternative, call, c("less", "greater", "two.sided"))
  t <- sqrt(n) * (ybar - log(limit)) / s
  # The upper limit at confidence q solves P(T <= t | delta) = 1 - q, the lower one
  # P(T <= t | delta) = q.
  bound <- function(q, side) exceedance_limit(n, t, if (side == "upper") 1 - q else q, side, call)
  name <- sprintf("fraction above %s", format(limit))
  structure(list(
    parameter = c(n = n),
    conf.int = one_or_two_sided(bound, conf.level, alternative, c(0, 1)),
    estimate = stats::setNames(stats::pnorm((ybar - log(limit)) / s), name),
    alternative = alternative,
    method = "Exact confidence limits for a lognormal exceedance fraction",
    data.name = sprintf("%s, limit = %s", data.name, format(limit)),
    quantity = name,
    limit = limit,
    meanlog = ybar,
    sdlog = s), class = c("land_htest", "htest"))
}

percentile_ci <- function(x, p = 0.95, conf.level = 0.95,
                          alternative = c("less", "greater", "two.sided"), na.rm = FALSE,
                          censored = NULL, method = c("mle-bootstrap", "ros-land"),
                          seed = 1, replicates = 5000) {
  call <- sys.call()
  data.name <- paste(deparse(substitute(x)), collapse = " ")
  checked <- censored_call(x, censored, na.rm, method, seed, replicates, call)
  if (!any(checked$sample$censored)) {
    y <- log_summaries(checked$sample$x, call)
    return(percentile_htest(y$n, y$ybar, y$s, p, conf.level, alternative, data.name, call))
  }
  p <- check_probability(p, "p", call)
  censored_htest("percentile", p, checked, conf.level, alternative, data.name, call,
                 function(n, ybar, s, conf.level, alternative) {
                   percentile_htest(n, ybar, s, p, conf.level, alternative, data.name, call)
                 })
}

percentile_ci_summary <- function(n, meanlog, sdlog, p = 0.95, conf.level = 0.95,
                                  alternative = c("less", "greater", "two.sided")) {
  call <- sys.call()
  n <- check_summary_n(n, call)
  meanlog <- check_finite(meanlog, "meanlog", call)
  sdlog <- check_positive(sdlog, "sdlog", call)
  data.name <- sprintf("meanlog = %s, sdlog = %s", format(meanlog), format(sdlog))
  percentile_htest(n, meanlog, sdlog, p, conf.level, alternative, data.name, call)
}

exceedance_ci <- function(x, limit, conf.level = 0.95,
                          alternative = c("less", "greater", "two.sided"), na.rm = FALSE,
                          censored = NULL, method = c("mle-bootstrap", "ros-land"),
                          seed = 1, replicates = 5000) {
  call <- sys.call()
  data.name <- paste(deparse(substitute(x)), collapse = " ")
  if (missing(limit)) {
    stop_arg(call, "'limit' is missing: give the exposure limit, on the scale of the data")
  }
  checked <- censored_call(x, censored, na.rm, method, seed, replicates, call)
  if (!any(checked$sample$censored)) {
    y <- log_summaries(checked$sample$x, call)
    return(exceedance_htest(y$n, y$ybar, y$s, limit, conf.level, alternative, data.name, call))
  }
  limit <- check_exposure_limit(limit, call)
  censored_htest("exceedance", limit, checked, conf.level, alternative, data.name, call,
                 function(n, ybar, s, conf.level, alternative) {
                   exceedance_htest(n, ybar, s, limit, conf.level, alternative, data.name, call)
                 })
}

exceedance_ci_summary <- function(n, meanlog, sdlog, limit, conf.level = 0.95,
                                  alternative = c("less", "greater", "two.sided")) {
  call <- sys.call()
  if (missing(limit)) {
    stop_arg(call, "'limit' is missing: give the exposure limit, on the scale of the data")
  }
  n <- check_summary_n(n, call)
  meanlog <- check_finite(meanlog, "meanlog", call)
  sdlog <- check_positive(sdlog, "sdlog", call)
  data.name <- sprintf("meanlog = %s, sdlog = %s", format(meanlog), format(sdlog))
  exceedance_htest(n, meanlog, sdlog, limit, conf.level, alternative, data.name, call)
}
