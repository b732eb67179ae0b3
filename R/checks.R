# Argument checks of the user-facing functions. Each stops with a message that names the
# argument and says what is wrong, reported against the caller's call.

stop_arg <- function(call, ...) {
  stop(simpleError(paste0(...), call))
}

# A single number, not missing, for which ok() holds, returned as a double; otherwise the
# error "'<name>' must be <must>".
check_number <- function(value, name, ok, must, call) {
  if (!is.numeric(value) || length(value) != 1L || is.na(value) || !ok(value)) {
    stop_arg(call, "'", name, "' must be ", must)
  }
  as.double(value)
}

# A confidence level or a power: a single number strictly between 0 and 1.
check_probability <- function(value, name, call) {
  check_number(value, name, function(v) v > 0 && v < 1,
               "a single number strictly between 0 and 1", call)
}

check_positive <- function(value, name, call, must = "a single positive finite number") {
  check_number(value, name, function(v) v > 0 && is.finite(v), must, call)
}

check_finite <- function(value, name, call) {
  check_number(value, name, is.finite, "a single finite number", call)
}

# A whole number of at least `least`: a sample size, a number of processes.
check_count <- function(value, name, least, call) {
  check_number(value, name, function(v) is.finite(v) && v >= least && v == floor(v),
               paste("a single whole number of at least", least), call)
}

# The hypothesised mean of Land's test, or NULL for no test.
check_mu <- function(mu, call) {
  if (is.null(mu)) {
    return(NULL)
  }
  check_positive(mu, "mu", call,
                 "NULL or a single positive finite number, the hypothesised mean")
}

# Partial matching as match.arg() does it, the first choice being the default, with an
# error that names the argument and lists the choices. "two-sided", the spelling of SciPy
# and of the package's Python interface, is taken for "two.sided" (whole, since "two" must
# stay an abbreviation of "two.sided" alone).
check_alternative <- function(alternative, call, choices = c("two.sided", "less", "greater")) {
  if (identical(alternative, choices)) {
    return(choices[1L])
  }
  if (is.character(alternative) && length(alternative) == 1L && !is.na(alternative)) {
    if (alternative == "two-sided" && "two.sided" %in% choices) {
      return("two.sided")
    }
    i <- pmatch(alternative, choices)
    if (!is.na(i)) {
      return(choices[i])
    }
  }
  quoted <- paste0("\"", choices, "\"")
  listed <- paste(paste(quoted[-length(quoted)], collapse = ", "), "or", quoted[length(quoted)])
  stop_arg(call, "'alternative' must be ", if (length(choices) > 2L) "one of ", listed)
}

check_flag <- function(value, name, call) {
  if (!is.logical(value) || length(value) != 1L || is.na(value)) {
    stop_arg(call, "'", name, "' must be TRUE or FALSE")
  }
  value
}

# The sample of land_ci(): a numeric vector of positive finite values, at least 3 of them
# once missing values are dropped (with na.rm = TRUE; otherwise they are an error). Returns
# the values kept.
check_sample <- function(x, na.rm, call) {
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
  x
}

# The sample sizes of power_land_test(): whole numbers, each at least 3.
check_sizes <- function(n, call) {
  if (!is.numeric(n) || length(n) == 0L || anyNA(n) ||
      !all(is.finite(n) & n >= 3 & n == floor(n))) {
    stop_arg(call, "'n' must be a vector of whole numbers, each at least 3")
  }
  n
}

# power_land_test() computes whichever of n, power and ratio is NULL, and returns its name.
check_one_unknown <- function(n, power, ratio, call) {
  unknown <- c(n = is.null(n), power = is.null(power), ratio = is.null(ratio))
  if (sum(unknown) != 1L) {
    stop_arg(call, "exactly one of 'n', 'power' and 'ratio' must be NULL, the one to compute; ",
             c("none is", "", "two are", "all three are")[sum(unknown) + 1L], " NULL")
  }
  names(unknown)[unknown]
}

# The level of power_land_test(): conf.level, or 1 - sig.level for those who give the size
# of the test as power.t.test() takes it. Given both, they must agree to the rounding of
# decimal input (1 - 0.95 is 0.05 plus 4e-17).
check_test_level <- function(conf.level, sig.level, conf_given, call) {
  if (is.null(sig.level)) {
    return(check_probability(conf.level, "conf.level", call))
  }
  sig.level <- check_probability(sig.level, "sig.level", call)
  if (1 - sig.level == 1) {
    stop_arg(call, "'sig.level' = ", format(sig.level), " is too small: 1 - sig.level rounds to 1")
  }
  if (conf_given) {
    conf.level <- check_probability(conf.level, "conf.level", call)
    if (abs((1 - conf.level) - sig.level) > .Machine$double.eps) {
      stop_arg(call, "'sig.level' and 'conf.level' disagree: sig.level = ",
               format_level(sig.level), " is not 1 - conf.level = ",
               format_level(1 - conf.level), "; give one of them")
    }
    return(conf.level)
  }
  1 - sig.level
}

# A sample size can reach a power only for a true mean on the side of mu0 that the
# alternative names (either side for "two.sided"): elsewhere the power is at most the size of
# the test, 1 - conf.level.
check_ratio_side <- function(ratio, alternative, conf.level, call) {
  if (alternative == "two.sided") {
    if (ratio == 1) {
      stop_arg(call, sprintf(
        "'ratio' must differ from 1 to compute n for alternative = \"two.sided\": at 1 the power is 1 - conf.level = %s whatever n is",
        format(1 - conf.level)))
    }
    return(invisible())
  }
  wrong_side <- if (alternative == "less") ratio >= 1 else ratio <= 1
  if (wrong_side) {
    stop_arg(call, sprintf(
      "'ratio' must be %s 1 to compute n for alternative = \"%s\": otherwise the power is at most 1 - conf.level = %s whatever n is",
      if (alternative == "less") "below" else "above", alternative,
      format(1 - conf.level)))
  }
}

# A target power for the search, which compares computed powers with it: a target within
# `resolution` of 1, closer than the power is computed, cannot be told from the powers
# reached below it.
check_target_power <- function(power, resolution, call) {
  if (power > 1 - resolution) {
    stop_arg(call, sprintf(
      "'power' = %s is within %s of 1, closer than the power is computed: no search can tell whether it is reached",
      format_level(power), format(resolution)))
  }
}

# The ratio is computed for one sample size, and for a power above the size of the test,
# which every ratio reaches.
check_ratio_unknown <- function(n, power, conf.level, call) {
  if (length(n) != 1L) {
    stop_arg(call, "'n' must be a single sample size to compute ratio")
  }
  if (power <= 1 - conf.level) {
    stop_arg(call, sprintf(
      "'power' must be above 1 - conf.level = %s to compute ratio: the power at ratio = 1 is already that",
      format_level(1 - conf.level)))
  }
}

# The arguments of a vectorised function, a named list: each a numeric vector (logical NA
# is accepted, as R's distribution functions accept it).
check_numeric_args <- function(args, call) {
  for (name in names(args)) {
    value <- args[[name]]
    if (!(is.numeric(value) || (is.logical(value) && all(is.na(value)))) || is.factor(value)) {
      stop_arg(call, "'", name, "' must be numeric")
    }
  }
}

# Sample sizes of a vectorised function: where not missing, finite and at least 3.
check_size_args <- function(n, call) {
  if (any(!is.na(n) & !(n >= 3 & is.finite(n)))) {
    stop_arg(call, "'n' must be finite and at least 3")
  }
}

# The arguments of land_h(): numeric vectors whose values, where not missing, lie in the
# domain of H.
check_h_args <- function(n, s, p, call) {
  check_numeric_args(list(n = n, s = s, p = p), call)
  check_size_args(n, call)
  if (any(!is.na(s) & !(s > 0 & is.finite(s)))) {
    stop_arg(call, "'s' must be positive and finite")
  }
  if (any(!is.na(p) & !(p > 0 & p < 1))) {
    stop_arg(call, "'p' must lie strictly between 0 and 1")
  }
}

# The axes of a table's grid, a named list: each a non-empty numeric vector without missing
# values.
check_grid_args <- function(args, call) {
  for (name in names(args)) {
    value <- args[[name]]
    if (!is.numeric(value) || length(value) == 0L || anyNA(value)) {
      stop_arg(call, "'", name, "' must be a non-empty numeric vector without missing values")
    }
  }
}

# The grid of land_h_table().
check_h_grid <- function(n, s, p, call) {
  check_grid_args(list(n = n, s = s, p = p), call)
}

# The arguments that say where land_h() and land_h_table() do their work, checked.
check_parallel_args <- function(cores, cl, progress, call) {
  list(cores = check_cores(cores, call), cl = check_cluster(cl, call),
       progress = check_flag(progress, "progress", call))
}

check_cores <- function(cores, call) {
  cores <- check_count(cores, "cores", 1, call)
  # More processes than an integer can count are no different from that many.
  as.integer(min(cores, .Machine$integer.max))
}

check_cluster <- function(cl, call) {
  if (!is.null(cl) && !inherits(cl, "cluster")) {
    stop_arg(call, "'cl' must be NULL or a cluster made by the parallel package")
  }
  cl
}

# The arguments of tolerance_factor(): numeric vectors whose values, where not missing, lie
# in the domain of the factor.
check_tolerance_args <- function(n, coverage, conf.level, call) {
  levels <- list(coverage = coverage, conf.level = conf.level)
  check_numeric_args(c(list(n = n), levels), call)
  check_size_args(n, call)
  for (name in names(levels)) {
    if (any(!is.na(levels[[name]]) & !(levels[[name]] > 0 & levels[[name]] < 1))) {
      stop_arg(call, "'", name, "' must lie strictly between 0 and 1")
    }
  }
}

# The sample size of the _summary() forms: a whole number from 3 to 2^53, beyond which
# n - 1 is not exact in double precision.
check_summary_n <- function(n, call) {
  check_count(n, "n", 3, call)
  if (n > 2^53) {
    stop_arg(call, "'n' must be at most 2^53 = 9007199254740992: beyond it n - 1 is not ",
             "exact in double precision")
  }
  as.double(n)
}

# The sample size and the mean and standard deviation of the logarithms of a checked
# sample, whose logarithms must not all be equal.
log_summaries <- function(x, call) {
  y <- log(as.double(x))
  s <- stats::sd(y)
  if (!(s > 0)) {
    stop_arg(call, "'x' has all values equal: the standard deviation of its logarithms is 0")
  }
  list(n = as.double(length(y)), ybar = mean(y), s = s)
}
