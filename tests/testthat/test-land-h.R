# Land's H from R: its relation to Student's t, recycling, missing values, parallel work.

test_that("as s tends to 0, H_p tends to Student's t quantile times sqrt((n - 1)/n)", {
  # The upper limit ybar + s^2/2 + s H_p / sqrt(n - 1) must approach the t limit
  # ybar + s t_p / sqrt(n). Reference: qt(p, n - 1) * sqrt((n - 1)/n) from R 4.2.
  ref <- data.frame(
    n = c(3, 5, 20, 3, 5, 20, 3, 5, 20),
    p = c(0.05, 0.05, 0.05, 0.9, 0.9, 0.9, 0.975, 0.975, 0.975),
    h = c(-2.38415824272, -1.90678173274, -1.68535019088,
          1.53960071784, 1.37134138093, 1.29410937992,
          3.51310124276, 2.48332799641, 2.04002750171))
  got <- land_h(ref$n, 1e-5, ref$p)
  expect_lt(max(abs(got - ref$h)), 1e-4)
  # At p = 0.5 the t quantile is 0 and H is of the order of s.
  expect_lt(max(abs(land_h(c(3, 5, 20), 1e-5, 0.5))), 1e-4)
})

test_that("H increases with p and the published example's H_0.95 is 1.9937", {
  p <- c(0.01, 0.05, 0.25, 0.5, 0.75, 0.95, 0.99)
  for (n in c(3, 8, 40)) {
    for (s in c(0.3, 1.5)) {
      expect_true(all(diff(land_h(n, s, p)) > 0), info = sprintf("n = %g, s = %g", n, s))
    }
  }
  # Land's table interpolated at n = 15, s = 0.4272 gives 1.9939.
  expect_lt(abs(land_h(15, 0.4272, 0.95) - 1.9937), 1e-4)
})

test_that("arguments recycle like R's distribution functions; NA gives NA", {
  s <- c(0.25, 0.5, 1, 2)
  one_by_one <- vapply(s, function(v) land_h(10, v, 0.95), 0)
  expect_identical(land_h(10, s, 0.95), one_by_one)
  expect_identical(land_h(c(5, 10), s, 0.9),
                   c(land_h(5, 0.25, 0.9), land_h(10, 0.5, 0.9),
                     land_h(5, 1, 0.9), land_h(10, 2, 0.9)))
  expect_identical(land_h(numeric(0), 1, 0.95), numeric(0))
  expect_identical(land_h(10, 1, numeric(0)), numeric(0))
  got <- land_h(c(10, NA, 10), c(1, 1, NA), 0.95)
  expect_identical(is.na(got), c(FALSE, TRUE, TRUE))
  expect_identical(got[1], land_h(10, 1, 0.95))
  expect_identical(land_h(4L, 1L, 0.5), land_h(4, 1, 0.5))
})

test_that("a value beyond the method's reach is NaN with a warning", {
  # n = 3, s = 1: Land's equation at p = 1 - 1e-6 has its root beyond the search. The level
  # is printed with the digits that tell it from 1.
  cases <- list(
    list(call = quote(land_h(c(3, 3), 1, c(1 - 1e-6, 0.95))),
         msg = "Land's H is beyond the method's reach for 1 of 2 values (first: n = 3, s = 1, p = 0.999999); NaN returned"),
    list(call = quote(land_h(3, c(2, 1), 1 - 1e-12)),
         msg = "Land's H is beyond the method's reach for 2 of 2 values (first: n = 3, s = 2, p = 0.999999999999); NaN returned"),
    list(call = quote(land_h(3, 1, c(0.5, 1 - 2^-52))),
         msg = "Land's H is beyond the method's reach for 1 of 2 values (first: n = 3, s = 1, p = 0.99999999999999978); NaN returned"))
  for (case in cases) {
    expect_condition_at(case$call, case$msg, "warning")
  }
  got <- suppressWarnings(land_h(c(3, 3), 1, c(1 - 1e-6, 0.95)))
  expect_true(is.nan(got[1]))
  expect_true(is.finite(got[2]))
  expect_silent(land_h(3, 1, NA))
})

test_that("a level too extreme for the method's accuracy is NaN with a warning that says so", {
  # Levels near 0, whose tail the native routine accumulates up towards 1: below 1e-7 it
  # does not resolve them (H(10, 1, 1e-15) would be -10.298 against the true -10.172) and
  # returns NaN. The two kinds of NaN get a warning each.
  w <- character(0)
  got <- withCallingHandlers(
    land_h(c(10, 10, 10, 3), 1, c(1e-6, 1e-8, 1e-15, 1 - 1e-6)),
    warning = function(cond) {
      w <<- c(w, conditionMessage(cond))
      invokeRestart("muffleWarning")
    })
  expect_identical(is.nan(got), c(FALSE, TRUE, TRUE, TRUE))
  expect_identical(w, c(
    "Land's H is at a level too extreme for the method's accuracy for 2 of 4 values (first: n = 10, s = 1, p = 1e-08); NaN returned",
    "Land's H is beyond the method's reach for 1 of 4 values (first: n = 3, s = 1, p = 0.999999); NaN returned"))
})

test_that("an H that double precision cannot hold is NaN with a warning naming the cause", {
  # H is held to 1e-9 of max(1, |H|) by the root of Land's equation only while
  # s * sqrt(n - 1) is not too large (at s = 1 up to about n = 1e12), and not below
  # s = 1e-150, where s^2 underflows (src/land_equation.h; land_h makes the same test). It
  # was 1.1e-6 off at n = 1e18, s = 1, and 0 at n = 1e50. References: Land's equation in
  # mpmath (tools/h_extremes_reference.py), H(n, s, 1 - p).
  w <- character(0)
  got <- withCallingHandlers(
    land_h(c(1e12, 1e13, 1e50, 10, 10, 10), c(1, 1, 0.5, 1e-15, 1e-160, 1), 0.95),
    warning = function(cond) {
      w <<- c(w, conditionMessage(cond))
      invokeRestart("muffleWarning")
    })
  expect_identical(is.nan(got), c(FALSE, TRUE, TRUE, FALSE, TRUE, FALSE))
  expect_equal(got[c(1, 4)], c(2.014527657991947025273887, 1.739043622651369003679139),
               tolerance = 1e-9)
  expect_identical(w, c(
    "Land's H is not resolved for s below 1e-150, where s^2 underflows, for 1 of 6 values (first: n = 10, s = 1e-160, p = 0.95); NaN returned",
    "Land's H cannot be held to 1e-9 by the digits of the root of Land's equation, with s * sqrt(n - 1) so large, for 2 of 6 values (first: n = 1e+13, s = 1, p = 0.95); NaN returned"))
  # The limits need only the root, which is as accurate as ever: at n = 1e15, where H is
  # NaN, the upper limit is exp(s^2/2 + s H / sqrt(n - 1)) with H = 1.7446307532820.
  expect_true(is.nan(suppressWarnings(land_h(1e15, 0.5, 0.95))))
  ci <- expect_silent(land_ci_summary(1e15, 0, 0.5, alternative = "less"))
  expect_equal(log(ci$conf.int[2]), 0.125 + 0.5 * 1.7446307532820 / sqrt(1e15 - 1),
               tolerance = 1e-14)
})

test_that("the result keeps the attributes of the first full-length argument, as pnorm() does", {
  # pnorm(q, mean, sd) is the reference: its attributes come from the first argument
  # whose length is that of the result.
  m <- matrix(c(3, 5, 10, 20), 2, dimnames = list(c("a", "b"), c("x", "y")))
  named_s <- c(lo = 0.5, hi = 1.5)
  cases <- list(
    list(n = m, s = 1, p = 0.9),
    list(n = 10, s = named_s, p = 0.9),
    list(n = c(k = 10), s = 1, p = c(first = 0.9, second = 0.95)),
    list(n = c(a = 5, b = 10), s = named_s, p = 0.9),
    list(n = c(5, 10), s = named_s, p = 0.9),
    list(n = 10, s = structure(c(0.5, 1, 2), dim = 3L), p = c(u = 0.9, v = 0.95, w = 0.99)),
    list(n = 10, s = 1, p = structure(0.9, extra = "kept")))
  for (case in cases) {
    got <- land_h(case$n, case$s, case$p)
    expect_identical(attributes(got), attributes(pnorm(case$n, case$s, case$p)),
                     info = paste(deparse(case), collapse = ""))
    expect_identical(as.vector(got), land_h(as.vector(case$n), as.vector(case$s), as.vector(case$p)))
  }
  expect_identical(land_h(m, 1, numeric(0)), numeric(0))
})

test_that("bad arguments are errors naming the argument", {
  cases <- list(
    list(args = list("5", 1, 0.95), msg = "'n' must be numeric"),
    list(args = list(5, factor(1), 0.95), msg = "'s' must be numeric"),
    list(args = list(5, 1, "0.95"), msg = "'p' must be numeric"),
    list(args = list(2.9, 1, 0.95), msg = "'n' must be finite and at least 3"),
    list(args = list(c(5, Inf), 1, 0.95), msg = "'n' must be finite and at least 3"),
    list(args = list(5, 0, 0.95), msg = "'s' must be positive and finite"),
    list(args = list(5, c(1, Inf), 0.95), msg = "'s' must be positive and finite"),
    list(args = list(5, 1, 1), msg = "'p' must lie strictly between 0 and 1"),
    list(args = list(5, 1, c(0.5, 0)), msg = "'p' must lie strictly between 0 and 1"),
    list(args = list(5, 1, 0.95, cores = 0), msg = "'cores' must be a single whole number of at least 1"),
    list(args = list(5, 1, 0.95, cores = 1.5), msg = "'cores' must be a single whole number of at least 1"),
    list(args = list(5, 1, 0.95, cores = Inf), msg = "'cores' must be a single whole number of at least 1"),
    list(args = list(5, 1, 0.95, cores = NA), msg = "'cores' must be a single whole number of at least 1"),
    list(args = list(5, 1, 0.95, cores = c(2, 2)), msg = "'cores' must be a single whole number of at least 1"),
    list(args = list(5, 1, 0.95, cl = 2), msg = "'cl' must be NULL or a cluster made by the parallel package")
  )
  for (case in cases) {
    expect_condition_at(as.call(c(as.name("land_h"), case$args)), case$msg, "simpleError")
  }
  # A count of cores beyond the integers is as many as there are values, without a warning.
  expect_identical(expect_silent(land_h(5, 1, 0.9, cores = 1e10)), land_h(5, 1, 0.9))
})

test_that("forked processes and a socket cluster give the serial values", {
  n <- rep(c(4, 12, 30), length.out = 24)
  s <- seq(0.1, 2.4, by = 0.1)
  serial <- land_h(n, s, 0.95)
  if (.Platform$OS.type != "windows") {
    expect_identical(land_h(n, s, 0.95, cores = 2), serial)
  }
  cl <- velbrook_cluster(2)
  on.exit(parallel::stopCluster(cl))
  expect_identical(land_h(n, s, 0.95, cl = cl), serial)
  # The warning is raised once, by the caller, even when a worker computed the NaN.
  expect_warning(got <- land_h(3, 1, c(0.5, 1 - 1e-6), cl = cl), "1 of 2 values")
  expect_true(is.nan(got[2]))
})
