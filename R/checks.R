# Argument checks shared by the user-facing functions. Each stops with a message that names
# the argument and says what is wrong, reported against the caller's call.

stop_arg <- function(call, ...) {
  stop(simpleError(paste0(...), call))
}

check_conf_level <- function(conf.level, call) {
  if (!is.numeric(conf.level) || length(conf.level) != 1L || is.na(conf.level) ||
      !(conf.level > 0 && conf.level < 1)) {
    stop_arg(call, "'conf.level' must be a single number strictly between 0 and 1")
  }
  as.double(conf.level)
}

# Partial matching as match.arg() does it, the first choice being the default, with an
# error that names the argument and lists the choices.
check_alternative <- function(alternative, call, choices = c("two.sided", "less", "greater")) {
  if (identical(alternative, choices)) {
    return(choices[1L])
  }
  if (is.character(alternative) && length(alternative) == 1L && !is.na(alternative)) {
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

check_cores <- function(cores, call) {
  if (!is.numeric(cores) || length(cores) != 1L || is.na(cores) || cores < 1 ||
      cores != floor(cores) || is.infinite(cores)) {
    stop_arg(call, "'cores' must be a single whole number of at least 1")
  }
  # More processes than an integer can count are no different from that many.
  as.integer(min(cores, .Machine$integer.max))
}

check_cluster <- function(cl, call) {
  if (!is.null(cl) && !inherits(cl, "cluster")) {
    stop_arg(call, "'cl' must be NULL or a cluster made by the parallel package")
  }
  cl
}

# A level printed with enough digits to tell it from 0 and 1: near 1 the digits are those
# of its distance from 1, so 1 - 1e-12 prints as 0.999999999999, not 1.
format_level <- function(p) {
  digits <- if (is.finite(p) && p > 0.5 && p < 1) min(17, max(7, ceiling(-log10(1 - p)) + 2)) else 7
  format(p, digits = digits)
}
