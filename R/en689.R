# The test of compliance with an occupational exposure limit value (OELV) of EN 689 (2018):
# with 6 or more results, the statistical test of its Annex F, which asks whether the upper
# 70% tolerance limit of the 95th percentile of the exposures lies at or below the OELV; with
# 3 to 5 results, its preliminary test, which decides only when every result lies far below
# the OELV or one lies above it.
#
# The statistical test compares U_R = (log OELV - ybar) / s with U_T, the tolerance factor at
# coverage 0.95 and confidence 0.70: U_R >= U_T is exp(ybar + U_T s) <= OELV.

en689_coverage <- 0.95
en689_confidence <- 0.70
# The preliminary test: compliance when every one of 3, 4 or 5 results is below this
# fraction of the OELV.
en689_fractions <- c("3" = 0.1, "4" = 0.15, "5" = 0.2)
# The fewest results for the statistical test.
en689_statistical_n <- 6

en689_test <- function(x, oelv, na.rm = FALSE) {
  call <- sys.call()
  data.name <- paste(deparse(substitute(x)), collapse = " ")
  if (missing(oelv)) {
    stop_arg(call, "'oelv' is missing: give the occupational exposure limit value, on the ",
             "scale of x")
  }
  oelv <- check_positive(oelv, "oelv", call,
                         "a single positive finite number, the occupational exposure limit value")
  na.rm <- check_flag(na.rm, "na.rm", call)
  x <- as.double(check_sample(x, na.rm, call))
  n <- length(x)
  result <- if (n < en689_statistical_n) {
    en689_preliminary(x, oelv)
  } else {
    en689_statistical(x, oelv, call)
  }
  structure(c(result, list(
    parameter = c(n = n),
    oelv = oelv,
    results = x,
    data.name = data.name)), class = c("en689_test", "htest"))
}

# The preliminary test of 3 to 5 results.
en689_preliminary <- function(x, oelv) {
  fraction <- en689_fractions[[as.character(length(x))]]
  above <- which(x > oelv)
  # Each result as a share of the OELV, rounded once, against the fraction as written: a
  # result at exactly that share is not below it.
  decision <- if (all(x / oelv < fraction)) {
    "compliance"
  } else if (length(above)) {
    "non-compliance"
  } else {
    "more measurements needed"
  }
  list(method = "EN 689 preliminary test of compliance with the OELV",
       decision = decision, fraction = fraction, above = above)
}

# The statistical test of 6 or more results.
en689_statistical <- function(x, oelv, call) {
  y <- log_summaries(x, call)
  u_r <- (log(oelv) - y$ybar) / y$s
  u_t <- tolerance_factor_one(y$n, en689_coverage, en689_confidence)
  list(method = "EN 689 statistical test of compliance with the OELV",
       decision = if (u_r >= u_t) "compliance" else "non-compliance",
       statistic = c(U_R = u_r), critical.value = c(U_T = u_t),
       meanlog = y$ybar, sdlog = y$s)
}

# The report in lines: the method, the data, the figures that decide, the decision and what
# it means in the standard's terms.
format.en689_test <- function(x, digits = getOption("digits"), ...) {
  num <- function(v) format(v, digits = max(1L, digits - 3L))
  n <- x$parameter[["n"]]
  figures <- if (!is.null(x$statistic)) {
    c(sprintf("n = %d, OELV = %s, meanlog = %s, sdlog = %s", n, num(x$oelv), num(x$meanlog),
              num(x$sdlog)),
      sprintf("U_R = (log(OELV) - meanlog)/sdlog = %s", num(x$statistic[[1L]])),
      sprintf("U_T = %s, the tolerance factor for n = %d, 95th percentile, %s percent confidence",
              num(x$critical.value[[1L]]), n, format(100 * en689_confidence)))
  } else {
    c(sprintf("n = %d, OELV = %s, largest result = %s", n, num(x$oelv), num(max(x$results))),
      sprintf("the preliminary test for %d results: every result below %s x OELV = %s",
              n, format(x$fraction), num(x$fraction * x$oelv)))
  }
  meaning <- en689_meaning(x, num)
  c("", strwrap(x$method, prefix = "\t"), "", paste0("data:  ", x$data.name), figures,
    paste("decision:", x$decision), strwrap(meaning, width = 0.95 * getOption("width")), "")
}

# What the decision says, in the standard's terms.
en689_meaning <- function(x, num) {
  if (!is.null(x$statistic)) {
    return(if (x$decision == "compliance") {
      sprintf("U_R >= U_T: with at least %s percent confidence, fewer than 5 percent of the exposures exceed the OELV.",
              format(100 * en689_confidence))
    } else {
      sprintf("U_R < U_T: compliance with the OELV is not shown at %s percent confidence (the upper tolerance limit of the 95th percentile, %s, exceeds the OELV).",
              format(100 * en689_confidence),
              num(exp(x$meanlog + x$critical.value[[1L]] * x$sdlog)))
    })
  }
  n <- x$parameter[["n"]]
  switch(x$decision,
    "compliance" = sprintf("All %d results are below %s x OELV.", n, format(x$fraction)),
    "non-compliance" = sprintf("%s %s the OELV.", if (length(x$above) == 1L) {
      sprintf("Result %d (%s)", x$above, num(x$results[x$above]))
    } else {
      sprintf("Results %s and %d (%s)", paste(utils::head(x$above, -1L), collapse = ", "),
              utils::tail(x$above, 1L), paste(num(x$results[x$above]), collapse = ", "))
    }, if (length(x$above) == 1L) "exceeds" else "exceed"),
    sprintf("No result exceeds the OELV, but not all are below %s x OELV: the preliminary test cannot decide; the statistical test needs at least %d results.",
            format(x$fraction), en689_statistical_n))
}

print.en689_test <- function(x, digits = getOption("digits"), ...) {
  cat(format(x, digits = digits, ...), sep = "\n")
  invisible(x)
}
