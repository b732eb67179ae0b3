# Samples with non-detects, values reported only as below a detection limit: the censored
# maximum likelihood fit of a normal distribution to the logs, robust regression on order
# statistics (ROS), and the limits of the mean, a percentile and the exceedance fraction by
# Land's exact methods on the sample completed by ROS or by generalized pivotal quantities of
# a parametric bootstrap of the fit. These are the native library's methods
# (src/censored.cpp), step for step, so that both give the same numbers; the bootstrap draws
# the library's own MRG32k3a streams (mrg32k3a.R), so that its limits agree with the
# library's to rounding. The formulas and the simulation of the coverage that chose the
# default method are in doc/non-detects.md.

# The methods, the default first: the coverage simulation chose the bootstrap.
censored_methods <- c("mle-bootstrap", "ros-land")

# The least number of detected values a sample needs (and two of them distinct).
censored_min_detected <- 3

# The bootstrap's replicates: the default, and the bounds of the argument.
default_replicates <- 5000
min_replicates <- 100
max_replicates <- 1e7
# More rejected replicates than this many times `replicates` ends the bootstrap.
max_rejection_ratio <- 10

# ---------------------------------------------------------------------------------------
# The censored fit
#
# With z = (y - mu)/sigma and tau = log sigma, a detected log y adds to the log likelihood
# -tau - log(2 pi)/2 - z^2/2, with derivatives (in mu, then tau) z/sigma and z^2 - 1 and
# second derivatives -1/sigma^2, -2z/sigma and -2z^2. A non-detect below the log limit c adds
# log Phi(z), z = (c - mu)/sigma; with h = phi(z)/Phi(z), whose derivative is -h(z + h), its
# derivatives are -h/sigma and -z h, and its second ones -h(z + h)/sigma^2,
# h(1 - z(z + h))/sigma and z h (1 - z(z + h)). The detected values enter through their count
# k, mean m and sum of squares about it, S: sum z = k(m - mu)/sigma and
# sum z^2 = (S + k(m - mu)^2)/sigma^2.

# A Newton step of at most this size (in mu/sigma and in log sigma) leaves the iterate
# within rounding of the maximum, the convergence being quadratic: the iteration stops
# after taking it.
newton_converged <- 1e-10
# Newton steps of at most this size are taken in full: the log likelihood is then too close
# to its maximum for a line search to tell the steps apart in doubles.
newton_full_step <- 1e-3
# No step moves mu by more than a sigma or sigma by more than a factor e.
max_step <- 1
# The line search halves the step until the log likelihood rises by armijo_fraction of the
# rise the slope promises, and gives up below min_step_fraction.
armijo_fraction <- 1e-4
min_step_fraction <- 1e-12
max_newton_steps <- 200

log_sqrt_2pi <- 0.5 * log(2 * pi)

# Several fits at once, one per column: column b has k[b] detected logs of mean m[b] and sum
# of squares ss[b], and the log limits limits[, b] where censored[, b] (other entries are
# ignored). Each column follows the native library's iteration on its own, from
# (mu0[b], sigma0[b]); the columns are only computed side by side, so that the bootstrap's
# thousands of refits cost vector operations rather than R loops. Returns the vectors
# meanlog, sdlog, loglik, iterations and converged; a fit that does not converge is NaN.
fit_censored_columns <- function(k, m, ss, limits, censored, mu0, sigma0) {
  columns <- length(k)
  limits[!censored] <- 0  # read through `censored`, never used
  # The censored part of the log likelihood and of its derivatives of the columns `at`.
  censored_terms <- function(at, mu, sigma) {
    rows <- nrow(limits)
    z <- (limits[, at, drop = FALSE] - rep(mu, each = rows)) / rep(sigma, each = rows)
    list(z = z, used = censored[, at, drop = FALSE])
  }
  value <- function(at, mu, tau) {
    sigma <- exp(tau)
    d <- m[at] - mu
    t <- censored_terms(at, mu, sigma)
    log_cdf <- stats::pnorm(t$z, log.p = TRUE)
    log_cdf[!t$used] <- 0
    -k[at] * (tau + log_sqrt_2pi) - 0.5 * (ss[at] + k[at] * d * d) / (sigma * sigma) +
      colSums(log_cdf)
  }

  out <- list(meanlog = rep(NaN, columns), sdlog = rep(NaN, columns),
              loglik = rep(NaN, columns), iterations = integer(columns),
              converged = logical(columns))
  # Without limits the maximum is the closed form: the mean and the root mean square.
  closed <- colSums(censored) == 0
  if (any(closed)) {
    at <- which(closed)
    sigma <- sqrt(ss[at] / k[at])
    out$meanlog[at] <- m[at]
    out$sdlog[at] <- sigma
    out$loglik[at] <- value(at, m[at], log(sigma))
    out$converged[at] <- TRUE
  }
  mu <- mu0
  tau <- log(sigma0)
  start_ok <- is.finite(mu0) & sigma0 > 0 & sigma0 < Inf
  active <- !closed & start_ok
  for (step in seq_len(max_newton_steps)) {
    at <- which(active)
    if (!length(at)) break
    sigma <- exp(tau[at])
    d <- m[at] - mu[at]
    sum_z <- k[at] * d / sigma
    sum_z2 <- (ss[at] + k[at] * d * d) / (sigma * sigma)
    t <- censored_terms(at, mu[at], sigma)
    # phi/Phi from the logs of both, exact far into the lower tail.
    r <- exp(stats::dnorm(t$z, log = TRUE) - stats::pnorm(t$z, log.p = TRUE))
    q <- 1 - t$z * (t$z + r)
    zero_unused <- function(v) {
      v[!t$used] <- 0
      colSums(v)
    }
    r_sum <- zero_unused(r)
    g0 <- sum_z / sigma - r_sum / sigma
    g1 <- sum_z2 - k[at] - zero_unused(t$z * r)
    h0 <- -k[at] / (sigma * sigma) - zero_unused(r * (t$z + r)) / (sigma * sigma)
    h1 <- -2 * sum_z / sigma + zero_unused(r * q) / sigma
    h2 <- -2 * sum_z2 + zero_unused(t$z * r * q)
    det <- h0 * h2 - h1 * h1
    newton <- h0 < 0 & det > 0
    # Newton's step where the Hessian is negative definite; elsewhere the gradient scaled by
    # the curvature of the detected values alone, an ascent direction.
    d0 <- ifelse(newton, -(h2 * g0 - h1 * g1) / det, g0 * sigma * sigma / k[at])
    d1 <- ifelse(newton, -(h0 * g1 - h1 * g0) / det, g1 / (2 * k[at]))
    # fmax, as the library takes it: a NaN on one side gives the other.
    size <- pmax(abs(d0) / sigma, abs(d1), na.rm = TRUE)

    failed <- !is.finite(size)
    full <- !failed & newton & size <= newton_full_step
    mu[at[full]] <- mu[at[full]] + d0[full]
    tau[at[full]] <- tau[at[full]] + d1[full]
    done <- full & size <= newton_converged
    if (any(done)) {
      j <- at[done]
      out$meanlog[j] <- mu[j]
      out$sdlog[j] <- exp(tau[j])
      out$loglik[j] <- value(j, mu[j], tau[j])
      out$converged[j] <- TRUE
      out$iterations[j] <- step
    }
    active[at[failed | done]] <- FALSE
    out$iterations[at[failed]] <- step

    # The other steps are shortened to max_step and searched back by halving (Armijo's rule).
    searched <- !failed & !full
    if (any(searched)) {
      s <- which(searched)
      j <- at[s]
      shrink <- ifelse(size[s] > max_step, max_step / size[s], 1)
      e0 <- d0[s] * shrink
      e1 <- d1[s] * shrink
      start <- value(j, mu[j], tau[j])
      rise <- g0[s] * e0 + g1[s] * e1
      fraction <- rep(1, length(j))
      looking <- rep(TRUE, length(j))
      repeat {
        l <- which(looking)
        trial <- value(j[l], mu[j[l]] + fraction[l] * e0[l], tau[j[l]] + fraction[l] * e1[l])
        risen <- trial >= start[l] + armijo_fraction * fraction[l] * rise[l]
        risen[is.na(risen)] <- FALSE
        looking[l[risen]] <- FALSE
        halve <- l[!risen]
        fraction[halve] <- fraction[halve] * 0.5
        lost <- halve[fraction[halve] < min_step_fraction]
        if (length(lost)) {
          active[j[lost]] <- FALSE
          out$iterations[j[lost]] <- step
          looking[lost] <- FALSE
        }
        if (!any(looking)) break
      }
      moved <- active[j]
      mu[j[moved]] <- mu[j[moved]] + fraction[moved] * e0[moved]
      tau[j[moved]] <- tau[j[moved]] + fraction[moved] * e1[moved]
    }
  }
  out$iterations[active] <- max_newton_steps
  out
}

# The count, mean and sum of squares about it of each column's detected logs (those not
# `censored`).
detected_summaries <- function(y, censored) {
  detected <- !censored
  k <- colSums(detected)
  rows <- nrow(y)
  m <- colSums(ifelse(detected, y, 0)) / k
  deviation <- ifelse(detected, y - rep(m, each = rows), 0)
  list(k = k, m = m, ss = colSums(deviation * deviation))
}

# The censored maximum likelihood fit of one sample's logs y (a non-detect's is the log of its
# limit), from the fit of robust ROS as the library starts it: list(meanlog, sdlog, loglik,
# iterations, converged).
censored_mle_logs <- function(y, censored, start) {
  y <- matrix(y)
  censored <- matrix(censored)
  s <- detected_summaries(y, censored)
  fit <- fit_censored_columns(s$k, s$m, s$ss, y, censored, start$meanlog, start$sdlog)
  lapply(fit, `[`, 1L)
}

# ---------------------------------------------------------------------------------------
# Robust regression on order statistics

# The plotting positions of Helsel and Cohn (1988) for the sample's limits L_1 < ... < L_m
# (the distinct limits of the non-detects), L_0 = 0 and L_(m+1) = inf:
#   A_j  the detected values in [L_j, L_(j+1)), j = 0..m;
#   B_j  the values known to lie below L_j: the detected values below it and the
#        non-detects whose limit is at most L_j;
#   C_j  the non-detects at L_j;
#   pe_j the probability of exceeding L_j: pe_(m+1) = 0, pe_j = pe_(j+1) +
#        A_j/(A_j + B_j) (1 - pe_(j+1)) for j = m..1, and pe_0 = 1;
# the r-th smallest of the A_j detected values of interval j has the position
# (1 - pe_j) + (pe_j - pe_(j+1)) r/(A_j + 1), and the r-th of the C_j non-detects at L_j, in
# the order of the sample, (1 - pe_j) r/(C_j + 1). A detected value equal to a limit lies in
# the interval above it. Returns the positions in the order of x, with the table of the
# limits (L, A, B, C, pe), row j + 1 for L_j.
plotting_positions <- function(x, censored) {
  limits <- sort(unique(x[censored]))
  m <- length(limits)
  # The interval 0..m of each detected value, the index 1..m of each non-detect's limit.
  interval <- findInterval(x, limits)
  limit_index <- match(x, limits)
  a <- tabulate(interval[!censored] + 1L, m + 1L)
  c_j <- c(0, tabulate(limit_index[censored], m))
  b <- c(NA, vapply(seq_len(m), function(j) {
    sum(a[seq_len(j)]) + sum(c_j[2:(j + 1L)])
  }, 0))
  pe <- c(numeric(m + 1L), 0)
  pe[1L] <- 1
  for (j in rev(seq_len(m))) {
    pe[j + 1L] <- pe[j + 2L] + a[j + 1L] / (a[j + 1L] + b[j + 1L]) * (1 - pe[j + 2L])
  }
  position <- numeric(length(x))
  detected <- which(!censored)
  detected <- detected[order(x[detected])]
  j <- interval[detected] + 1L
  rank <- stats::ave(seq_along(detected), j, FUN = seq_along)
  position[detected] <- (1 - pe[j]) + (pe[j] - pe[j + 1L]) * rank / (a[j] + 1)
  nd <- which(censored)
  j <- limit_index[nd] + 1L
  rank <- stats::ave(seq_along(nd), j, FUN = seq_along)
  position[nd] <- (1 - pe[j]) * rank / (c_j[j] + 1)
  list(position = position,
       table = data.frame(L = c(0, limits), A = a, B = b, C = c_j, pe = pe[-(m + 2L)]))
}

# Robust ROS: the least-squares line of the detected logs y on z = qnorm(position),
#   slope = sum (z - zbar)(y - ybar) / sum (z - zbar)^2,  intercept = ybar - slope zbar,
# each non-detect imputed as exp of the line at its position, the detected values kept.
# meanlog and sdlog (divisor n - 1) are those of the completed logs.
censored_ros <- function(x, censored) {
  pp <- plotting_positions(x, censored)
  z <- stats::qnorm(pp$position)
  zd <- z[!censored]
  yd <- log(x[!censored])
  zc <- zd - mean(zd)
  slope <- sum(zc * (yd - mean(yd))) / sum(zc * zc)
  intercept <- mean(yd) - slope * mean(zd)
  logs <- log(x)
  logs[censored] <- intercept + slope * z[censored]
  completed <- x
  completed[censored] <- exp(logs[censored])
  list(position = pp$position, table = pp$table, intercept = intercept, slope = slope,
       logs = logs, completed = completed, meanlog = mean(logs), sdlog = stats::sd(logs))
}

# ---------------------------------------------------------------------------------------
# The bootstrap

# The limit below which each position of the sample is a non-detect in the bootstrap's
# samples: a non-detect's own (log) limit; for a detected value the largest non-detect limit
# at or below it (the limit it was measured against is not reported; this is the highest one
# the data show it passed), or -Inf if there is none.
design_limits <- function(y, censored) {
  limits <- sort(y[censored])
  below <- findInterval(y, limits)
  design <- ifelse(below > 0L, limits[pmax(below, 1L)], -Inf)
  design[censored] <- y[censored]
  design
}

# The most simulated values the bootstrap holds at once (8 MB a matrix of them).
bootstrap_batch_values <- 2^20

# The generalized pivotal quantities (G_mu, G_sigma) of `replicates` samples of the design
# of (y, censored) drawn from the fit (mu, sigma). Replicate b draws, for the positions
# i = 1..n in order, y = mu + sigma qnorm(u), u the next deviate of the MRG32k3a stream
# `seed`; y below the position's limit is a non-detect at that limit. A replicate with fewer
# than 3 detected values, all of them equal, or whose refit does not converge is drawn again
# (the methods take only samples that pass those checks); more than max_rejection_ratio
# times `replicates` rejections gives NULL. From the refit (mu*, sigma*), with the pivots
# (mu* - mu)/sigma* for (mu - mu_true)/sigma and sigma*/sigma for sigma/sigma_true:
#   G_sigma = sigma^2 / sigma*,  G_mu = mu - sigma (mu* - mu)/sigma*.
# The draws are made in batches of replicates, in the stream's order, and the first
# `replicates` usable ones kept, as the library keeps them drawing one at a time.
bootstrap_pivots <- function(y, censored, fit, replicates, seed) {
  n <- length(y)
  design <- design_limits(y, censored)
  stream <- mrg32k3a_stream(seed)
  mu <- fit$meanlog
  sigma <- fit$sdlog
  g_mu <- numeric(0)
  g_sigma <- numeric(0)
  rejected <- 0
  most_rejected <- max_rejection_ratio * replicates
  # Replicates are drawn and refitted as the columns of a matrix, at most
  # bootstrap_batch_values values at a time, so that memory stays bounded whatever n and
  # the replicates; the stream is read in the same order in any case.
  per_batch <- max(1, floor(bootstrap_batch_values / n))
  while (length(g_mu) < replicates) {
    batch <- min(replicates - length(g_mu), per_batch)
    draws <- matrix(mu + sigma * stats::qnorm(stream$uniforms(n * batch)), n, batch)
    below <- draws < design
    draws[below] <- rep(design, batch)[below]
    s <- detected_summaries(draws, below)
    usable <- s$k >= censored_min_detected & s$ss > 0
    refit <- list(meanlog = rep(NaN, batch), sdlog = rep(NaN, batch))
    if (any(usable)) {
      u <- which(usable)
      f <- fit_censored_columns(s$k[u], s$m[u], s$ss[u], draws[, u, drop = FALSE],
                                below[, u, drop = FALSE], rep(mu, length(u)),
                                rep(sigma, length(u)))
      usable[u] <- f$converged
      refit$meanlog[u] <- f$meanlog
      refit$sdlog[u] <- f$sdlog
    }
    # A batch holds no more attempts than replicates still wanted, so all its usable ones
    # are kept, and a rejection past the bound comes before the last of them is drawn.
    if (rejected + sum(!usable) > most_rejected) {
      return(NULL)
    }
    rejected <- rejected + sum(!usable)
    keep <- which(usable)
    g_sigma <- c(g_sigma, sigma * sigma / refit$sdlog[keep])
    g_mu <- c(g_mu, mu - sigma * (refit$meanlog[keep] - mu) / refit$sdlog[keep])
  }
  list(mu = g_mu, sigma = g_sigma)
}

# The q-quantile of B values is the r-th smallest, r = ceil(q B) (at least 1). Its Monte
# Carlo standard error is half the distance between the values of ranks q B -+ sqrt(B q
# (1 - q)), rounded and kept within 1..B: the number of draws below the true quantile is
# binomial with that standard deviation. Where fewer than one value is expected below the
# quantile, or above it (min(q, 1 - q) B < 1), the draws do not reach it: their extreme would
# stand in for it with an error of about 0, so it is not resolved (the slack of 1e-12 keeps
# a level such as 0.999 at B = 1000, whose product may round below 1).
draw_quantile <- function(values, q) {
  values <- sort(values)
  b <- length(values)
  at_rank <- function(r) values[min(max(r, 1), b)]
  spread <- sqrt(b * q * (1 - q))
  c(value = at_rank(ceiling(q * b)),
    mc_error = 0.5 * (at_rank(round(q * b + spread)) - at_rank(round(q * b - spread))),
    resolved = min(q, 1 - q) * b >= 1 - 1e-12)
}

# ---------------------------------------------------------------------------------------
# The statistics and their limits

# A statistic of (mu, sigma), vectorised: the mean, the p-quantile, the fraction above a
# limit.
statistic_at <- function(kind, parameter, mu, sigma) {
  switch(kind,
    mean = exp(mu + 0.5 * sigma * sigma),
    percentile = exp(mu + stats::qnorm(parameter) * sigma),
    exceedance = stats::pnorm((mu - log(parameter)) / sigma))
}

# The names of the estimates of a sample with non-detects, from the censored fit.
censored_estimate_name <- function(kind, parameter) {
  switch(kind,
    mean = "mean (censored maximum likelihood)",
    percentile = paste(ordinal(100 * parameter), "percentile"),
    exceedance = sprintf("fraction above %s", format(parameter)))
}

# The checked sample of a function with `censored =`: the values and flags kept, missing
# ones (in either) dropped with na.rm = TRUE and an error otherwise. `censored` must be a
# logical vector as long as x.
check_censored_sample <- function(x, censored, na.rm, call) {
  if (!is.logical(censored) || length(censored) != length(x)) {
    stop_arg(call, "'censored' must be NULL or a logical vector as long as 'x' (TRUE where ",
             "x[i] is a detection limit), not ",
             if (is.logical(censored)) sprintf("of length %d", length(censored))
             else sprintf("of type %s", typeof(censored)))
  }
  if (anyNA(censored)) {
    if (!na.rm) {
      stop_arg(call, "'censored' contains missing values; use na.rm = TRUE to drop them")
    }
    keep <- !is.na(censored)
    x <- x[keep]
    censored <- censored[keep]
  }
  if (is.numeric(x) && anyNA(x) && na.rm) {
    censored <- censored[!is.na(x)]
  }
  x <- check_sample(x, na.rm, call)
  if (!any(censored)) {
    return(list(x = x, censored = censored))
  }
  detected <- x[!censored]
  if (length(detected) < censored_min_detected) {
    stop_arg(call, "'x' must have at least ", censored_min_detected,
             " detected values (censored FALSE), not ", length(detected))
  }
  if (all(detected == detected[1L])) {
    stop_arg(call, "'x' must have at least 2 distinct detected values (censored FALSE): ",
             "all are ", format(detected[1L]))
  }
  list(x = x, censored = censored)
}

check_method <- function(method, call) {
  if (identical(method, censored_methods)) {
    return(censored_methods[1L])
  }
  if (is.character(method) && length(method) == 1L && !is.na(method)) {
    i <- pmatch(method, censored_methods)
    if (!is.na(i)) {
      return(censored_methods[i])
    }
  }
  stop_arg(call, "'method' must be \"", censored_methods[1L], "\" or \"",
           censored_methods[2L], "\"")
}

# The seed of the bootstrap, the number of an MRG32k3a stream: a whole number from 0 to
# 2^53, the whole numbers that doubles hold exactly.
check_seed <- function(seed, call) {
  check_number(seed, "seed", function(v) v >= 0 && v <= 2^53 && v == floor(v),
               "a single whole number from 0 to 2^53", call)
}

check_replicates <- function(replicates, call) {
  check_number(replicates, "replicates",
               function(v) v >= min_replicates && v <= max_replicates && v == floor(v),
               sprintf("a single whole number from %s to %s", format(min_replicates),
                       format(max_replicates, scientific = FALSE)), call)
}

# The sample and the non-detects' arguments of a function with `censored =`, checked
# (method, seed and replicates whether or not the sample has non-detects): list(sample,
# args). A sample with no non-detects is checked as the function checks a complete one.
censored_call <- function(x, censored, na.rm, method, seed, replicates, call) {
  na.rm <- check_flag(na.rm, "na.rm", call)
  args <- list(method = check_method(method, call), seed = check_seed(seed, call),
               replicates = check_replicates(replicates, call))
  sample <- if (is.null(censored)) {
    list(x = check_sample(x, na.rm, call), censored = FALSE)
  } else {
    check_censored_sample(x, censored, na.rm, call)
  }
  list(sample = sample, args = args)
}

# The notice that limits from non-detects are approximate, a stronger one when more than
# half the values are non-detects; a warning of class velbrook_approximate, so that a
# caller who has read it can muffle that one alone.
warn_approximate <- function(nondetects, n, call) {
  text <- if (2 * nondetects > n) {
    "the confidence limits are approximate, resting mostly on the model: over half the values are non-detects (%d of %d)"
  } else {
    "the confidence limits are approximate: with values below a detection limit Land's method is not exact (%d of %d values are non-detects)"
  }
  warning(structure(class = c("velbrook_approximate", "warning", "condition"),
                    list(message = sprintf(text, nondetects, n), call = call)))
}

# The result of land_ci(), percentile_ci() or exceedance_ci() for a sample with non-detects
# (`kind` "mean", "percentile" or "exceedance", `parameter` the checked p or limit): the
# limits by `args$method`, the estimate from the censored fit, and the fit, the method and
# the number of non-detects; `checked` is censored_call's. `exact(n, ybar, s, conf.level,
# alternative)` gives the exact function's result for the summaries of a complete sample,
# whose limits ROS-Land takes.
censored_htest <- function(kind, parameter, checked, conf.level, alternative, data.name,
                           call, exact) {
  conf.level <- check_probability(conf.level, "conf.level", call)
  alternative <- check_alternative(alternative, call,
                                   if (kind == "mean") c("two.sided", "less", "greater")
                                   else c("less", "greater", "two.sided"))
  x <- checked$sample$x
  censored <- checked$sample$censored
  args <- checked$args
  n <- length(x)
  nondetects <- sum(censored)
  y <- log(x)
  ros <- censored_ros(x, censored)
  fit <- censored_mle_logs(y, censored, ros)
  warn_approximate(nondetects, n, call)
  of <- switch(kind, mean = "a lognormal mean", percentile = "a lognormal percentile",
               exceedance = "a lognormal exceedance fraction")
  if (args$method == "ros-land") {
    # Land's exact limits (the noncentral t's of the other statistics) of the completed
    # sample; the exact functions word any limit they cannot compute.
    out <- exact(as.double(n), ros$meanlog, ros$sdlog, conf.level, alternative)
    exact_method <- if (kind == "mean") "Land's method" else "Exact noncentral t limits"
    out$method <- paste(exact_method, "on the sample completed by robust ROS, for", of,
                        "with non-detects")
    out$meanlog <- ros$meanlog
    out$sdlog <- ros$sdlog
  } else {
    bounds <- bootstrap_bounds(kind, parameter, y, censored, fit, conf.level, alternative,
                               args, call)
    out <- structure(c(list(
      parameter = c(n = as.double(n)),
      conf.int = bounds$conf.int,
      estimate = NULL,
      alternative = alternative,
      method = paste("Parametric bootstrap of the censored maximum likelihood fit, for", of,
                     "with non-detects"),
      data.name = if (kind == "exceedance") {
        sprintf("%s, limit = %s", data.name, format(parameter))
      } else data.name),
      if (kind != "mean") list(quantity = censored_estimate_name(kind, parameter)),
      if (kind == "percentile") list(p = parameter),
      if (kind == "exceedance") list(limit = parameter),
      list(meanlog = fit$meanlog, sdlog = fit$sdlog, mc.error = bounds$mc.error,
           replicates = args$replicates, seed = args$seed)),
      class = c("land_htest", "htest"))
  }
  estimate <- if (fit$converged) statistic_at(kind, parameter, fit$meanlog, fit$sdlog) else NA_real_
  out$estimate <- stats::setNames(estimate, censored_estimate_name(kind, parameter))
  out$fit <- list(meanlog = fit$meanlog, sdlog = fit$sdlog, loglik = fit$loglik)
  out$censored.method <- args$method
  out$nondetects <- nondetects
  out
}

# The bootstrap's limits at conf.level on the side or sides of `alternative`: the quantiles
# at conf (upper), 1 - conf (lower), or (1 - conf)/2 and (1 + conf)/2 of the statistic at
# the pivots, with their Monte Carlo standard errors (0 at an open end). A one-sided limit's
# other end is the end of the range: 0 below an upper limit, Inf (1 for a fraction) above a
# lower one. A limit that cannot be computed is NA, with a warning that says why.
bootstrap_bounds <- function(kind, parameter, y, censored, fit, conf.level, alternative,
                             args, call) {
  conf.int <- c(if (alternative == "less") 0 else NA_real_,
                if (alternative != "greater") NA_real_ else if (kind == "exceedance") 1 else Inf)
  attr(conf.int, "conf.level") <- conf.level
  mc.error <- c(lower = 0, upper = 0)
  unresolved <- function(cause) {
    warning(simpleWarning(sprintf("the confidence limits cannot be computed: %s; they are NA",
                                  cause), call))
    mc.error[] <- NA_real_
    list(conf.int = conf.int, mc.error = mc.error)
  }
  if (!fit$converged) {
    return(unresolved("the censored maximum likelihood fit did not converge"))
  }
  pivots <- bootstrap_pivots(y, censored, fit, args$replicates, args$seed)
  if (is.null(pivots)) {
    return(unresolved("too many simulated samples could not be fitted"))
  }
  values <- statistic_at(kind, parameter, pivots$mu, pivots$sigma)
  tail <- 1 - conf.level
  # A limit the replicates do not reach is NA; a mean or percentile beyond the double range
  # is Inf or 0, as the exact limits are, and said so.
  limit <- function(q, side) {
    d <- draw_quantile(values, q)
    if (!d[["resolved"]]) {
      warning(simpleWarning(sprintf(paste(
        "the %s limit at level %s cannot be computed: the level is beyond the reach of the",
        "bootstrap's %d replicates (fewer than one is expected beyond it; use more",
        "replicates); it is NA"), side, format(conf.level), length(values)), call))
      return(c(value = NA_real_, mc_error = NA_real_))
    }
    if (kind != "exceedance" && (d[["value"]] == Inf || d[["value"]] == 0)) {
      warning(simpleWarning(sprintf(
        "the %s limit is beyond the range of double precision; it is %s", side,
        format(d[["value"]])), call))
    }
    d[c("value", "mc_error")]
  }
  if (alternative != "less") {
    l <- limit(if (alternative == "greater") tail else tail / 2, "lower")
    conf.int[1L] <- l[["value"]]
    mc.error[["lower"]] <- l[["mc_error"]]
  }
  if (alternative != "greater") {
    u <- limit(if (alternative == "less") conf.level else 1 - tail / 2, "upper")
    conf.int[2L] <- u[["value"]]
    mc.error[["upper"]] <- u[["mc_error"]]
  }
  list(conf.int = conf.int, mc.error = mc.error)
}
