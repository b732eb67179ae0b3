# The constants that R's own computations copy from the C++ core, read from the core's
# sources and compared with R's: the tolerances of Land's equation that bound R's p-value,
# the level above which the core's quantiles are NaN, the length of Finney's series, the
# screening and the largest n of the power, the test whether the root of Land's equation
# holds H, and the accuracy of the tilted t distribution that the native suite holds. The
# sources are those of the tree the tests run in (make r-test); R CMD check runs the tests
# without them and skips.

source_file <- function(...) {
  root <- test_path("..", "..")
  path <- file.path(root, ...)
  if (!file.exists(path)) {
    skip_if_not(file.exists(file.path(root, "DESCRIPTION")),
                "the tests run outside the source tree (R CMD check): no C++ sources to read")
    stop("the source tree has no ", path)
  }
  readLines(path, warn = FALSE)
}

# The constexpr doubles of a C++ file whose expressions are arithmetic on numbers, each
# evaluated as R evaluates the same expression (C++'s literals, such as 1e-7, and its -
# and * are R's); the others (std::numeric_limits<double>::quiet_NaN(), say) are left out.
cpp_constants <- function(...) {
  lines <- source_file(...)
  found <- regmatches(lines, regexec("^\\s*constexpr double (\\w+) = ([-+*/ .0-9e]+);", lines))
  values <- list()
  for (m in found[lengths(found) == 3]) {
    values[[m[2]]] <- eval(parse(text = m[3]), baseenv())
  }
  values
}

# Each copy a list of R's name, its value and the core's.
expect_copies <- function(copies) {
  for (copy in copies) {
    expect_false(is.null(copy[[3]]), label = paste("the core's constant for", copy[[1]]))
    expect_identical(copy[[2]], copy[[3]], label = paste("R's", copy[[1]]))
  }
}

test_that("R's copies of the core's constants are the core's", {
  ns <- asNamespace("Velbrook")
  land <- cpp_constants("src", "land.h")
  power <- cpp_constants("src", "power.cpp")
  equation <- cpp_constants("src", "land_equation.h")
  copies <- list(
    # R's name, its value, and the core's
    list("land_root_rel_tol", ns$land_root_rel_tol, land$root_rel_tol),
    list("land_root_abs_tol", ns$land_root_abs_tol, land$land_root_abs_tol),
    list("1 - core_tail_floor", 1 - ns$core_tail_floor, land$max_resolved_level),
    list("finney_max_terms", ns$finney_max_terms, land$finney_max_terms),
    list("screen_level", ns$screen_level, power$screen_level),
    list("screen_floor", ns$screen_floor, power$screen_floor),
    list("power_n_max", ns$power_n_max, power$power_n_max),
    list("h_max_error", ns$h_max_error, equation$h_max_error),
    list("h_tol_scale", ns$h_tol_scale, equation$h_tol_scale),
    list("h_min_s", ns$h_min_s, equation$h_min_s),
    list("h_rounding_units", ns$h_rounding_units, equation$h_rounding_units))
  expect_copies(copies)
})

test_that("R's bound on the tilted t distribution's error is the native suite's budget", {
  # tilted_rel_error is the budget that the native accuracy test holds the distribution
  # function at the edges to (ReferenceTiltedT.DistributionFunctionAtTheEdges).
  lines <- source_file("tests", "native", "accuracy_test.cpp")
  start <- grep("^TEST\\(ReferenceTiltedT, DistributionFunctionAtTheEdges\\)", lines)
  expect_length(start, 1)
  budget <- grep("EXPECT_LE\\(e\\.ordinary\\.value, ", lines[start:length(lines)], value = TRUE)[1]
  expect_false(is.na(budget))
  value <- as.numeric(sub(".*EXPECT_LE\\(e\\.ordinary\\.value, ([^)]+)\\).*", "\\1", budget))
  expect_identical(asNamespace("Velbrook")$tilted_rel_error, value)
})

test_that("R's non-detect methods take the core's constants", {
  ns <- asNamespace("Velbrook")
  # The constexpr integers of a file (int, std::size_t, std::int64_t), as numbers.
  integers <- function(...) {
    lines <- source_file(...)
    found <- regmatches(lines, regexec(
      "^\\s*(static )?constexpr (int|std::size_t|std::int64_t) (\\w+) = ([0-9]+);", lines))
    values <- list()
    for (m in found[lengths(found) == 5]) values[[m[4]]] <- as.numeric(m[5])
    values
  }
  fit <- cpp_constants("src", "censored.cpp")
  fit_int <- integers("src", "censored.cpp")
  land <- integers("src", "land.h")
  generator <- integers("src", "mrg32k3a.h")
  copies <- list(
    list("newton_converged", ns$newton_converged, fit$newton_converged),
    list("newton_full_step", ns$newton_full_step, fit$newton_full_step),
    list("max_step", ns$max_step, fit$max_step),
    list("armijo_fraction", ns$armijo_fraction, fit$armijo_fraction),
    list("min_step_fraction", ns$min_step_fraction, fit$min_step_fraction),
    list("max_newton_steps", ns$max_newton_steps, fit_int$max_newton_steps),
    list("max_rejection_ratio", ns$max_rejection_ratio, fit_int$max_rejection_ratio),
    list("censored_min_detected", ns$censored_min_detected, land$min_detected),
    list("default_replicates", ns$default_replicates, land$default_replicates),
    list("min_replicates", ns$min_replicates, land$min_replicates),
    list("max_replicates", ns$max_replicates, land$max_replicates),
    list("mrg_m1", ns$mrg_m1, generator$m1),
    list("mrg_m2", ns$mrg_m2, generator$m2),
    list("mrg_a12", ns$mrg_a12, generator$a12),
    list("mrg_a13n", ns$mrg_a13n, generator$a13n),
    list("mrg_a21", ns$mrg_a21, generator$a21),
    list("mrg_a23n", ns$mrg_a23n, generator$a23n),
    list("mrg_default_word", ns$mrg_default_word, generator$default_word),
    list("mrg_stream_log2_spacing", ns$mrg_stream_log2_spacing, generator$stream_log2_spacing))
  expect_copies(copies)
  # The functions' defaults are the core's (whose method names are R's with _ for -).
  default <- regmatches(source_file("src", "land.h"), regexec(
    "^constexpr censored_method default_censored_method = censored_method::(\\w+);",
    source_file("src", "land.h")))
  default <- gsub("_", "-", unlist(lapply(default[lengths(default) == 2], `[`, 2)))
  expect_length(default, 1)
  for (f in list(land_ci, percentile_ci, exceedance_ci)) {
    expect_identical(formals(f)$replicates, land$default_replicates)
    expect_identical(eval(formals(f)$method)[1], default)
    expect_identical(formals(f)$seed, 1)
  }
})
