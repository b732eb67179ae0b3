# How results are worded in print(): the levels in messages and the confidence statement of
# a land_htest.

# A level printed with enough digits to tell it from 0 and 1: near 1 the digits are those
# of its distance from 1, so 1 - 1e-12 prints as 0.999999999999, not 1.
format_level <- function(p) {
  digits <- if (is.finite(p) && p > 0.5 && p < 1) min(17, max(7, ceiling(-log10(1 - p)) + 2)) else 7
  format(p, digits = digits)
}

# The confidence statement of a result, as print() shows it: the one limit of a one-sided
# result, named for its side ("95 percent upper confidence limit for the mean: 10.95848"),
# or the equal-tailed interval with its two limits on the line below, as t.test() prints an
# interval. `quantity` is what the limits bound ("95th percentile").
conf_int_text <- function(conf.int, alternative, digits = getOption("digits"),
                          quantity = "mean") {
  level <- format(100 * attr(conf.int, "conf.level"))
  limit <- function(side, value) {
    sprintf("%s percent %s confidence limit for the %s: %s", level, side, quantity,
            format(value, digits = digits))
  }
  switch(alternative,
    less = limit("upper", conf.int[2L]),
    greater = limit("lower", conf.int[1L]),
    two.sided = c(sprintf("%s percent equal-tailed confidence interval for the %s:", level,
                          quantity),
                  paste(c("", format(conf.int[1:2], digits = digits)), collapse = " ")))
}

# The lines that a result from a sample with non-detects prints before its limits: their
# number, the method of the limits (with the bootstrap's replicates, seed and the Monte Carlo
# standard errors of its limits), and the censored maximum likelihood fit; none for a
# complete sample.
censored_text <- function(x, digits = getOption("digits")) {
  if (is.null(x$nondetects)) {
    return(character(0))
  }
  num <- function(v) format(v, digits = max(3L, digits - 3L))
  lines <- sprintf("non-detects: %d of %s; limits by %s", x$nondetects,
                   format(x$parameter[["n"]]), x$censored.method)
  if (x$censored.method == "mle-bootstrap") {
    lines <- sprintf("%s (%s replicates, seed %s)", lines,
                     format(x$replicates, scientific = FALSE), format(x$seed, scientific = FALSE))
    open <- c(lower = x$alternative == "less", upper = x$alternative == "greater")
    for (side in names(open)[!open]) {
      lines <- c(lines, sprintf("Monte Carlo standard error of the %s limit: %s", side,
                                num(x$mc.error[[side]])))
    }
  }
  c(lines, sprintf("censored maximum likelihood fit of the logs: meanlog = %s, sdlog = %s",
                   num(x$fit$meanlog), num(x$fit$sdlog)))
}
