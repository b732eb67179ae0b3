# The one registered routine: its registration, its arithmetic and its errors.

lands <- function(...) .Call(Velbrook:::`_Velbrook_lands_C_cpp`, ...)

test_that("exactly one .Call routine is registered, with three arguments", {
  routines <- getDLLRegisteredRoutines("Velbrook")
  expect_equal(names(routines$.Call), "_Velbrook_lands_C_cpp")
  expect_equal(routines$.Call[[1]]$numParameters, 3L)
  expect_length(routines$.C, 0)
  expect_length(routines$.Fortran, 0)
  expect_length(routines$.External, 0)
  # Dynamic lookup is off: the exported, unregistered initialisation symbol is not found.
  expect_false(is.loaded("R_init_Velbrook", PACKAGE = "Velbrook"))
  expect_true(is.loaded("_Velbrook_lands_C_cpp", PACKAGE = "Velbrook"))
})

test_that("three numbers give H for nu + 1 observations at 1 - p", {
  cases <- expand.grid(s = c(0.1, 0.5, 1, 2.5), p = c(0.05, 0.5, 0.9, 0.975))
  for (i in seq_len(nrow(cases))) {
    s <- cases$s[i]
    p <- cases$p[i]
    got <- lands(s, 2, p)
    expect_type(got, "double")
    expect_length(got, 1)
    expect_equal(got, h_three(s, 1 - p), tolerance = 1e-9, info = sprintf("s = %g, p = %g", s, p))
  }
  # Land's published table gives 1.9939 by interpolation for n = 15, s = 0.4272 at 0.95.
  expect_lt(abs(lands(0.4272, 14, 0.95) - 1.9939), 5e-4)
  expect_identical(Velbrook:::lands_C(0.4272, 14, 0.95), lands(0.4272, 14, 0.95))
})

test_that("integer and logical arguments are coerced", {
  expect_identical(lands(1L, 14L, 0.95), lands(1, 14, 0.95))
  expect_identical(lands(TRUE, 14, 0.95), lands(1, 14, 0.95))
  expect_identical(lands(0.5, 4L, 0.5), lands(0.5, 4, 0.5))
})

test_that("arguments outside the domain and NA give NaN, not an error", {
  cases <- list(
    list(1, 1, 0.95), list(0, 14, 0.95), list(-1, 14, 0.95), list(1, 14, 0),
    list(1, 14, 1), list(NA, 14, 0.95), list(1, NA_real_, 0.95), list(1, 14, NA),
    list(NaN, 14, 0.95), list(1, 14, NA_integer_)
  )
  for (args in cases) {
    got <- do.call(lands, args)
    expect_true(is.nan(got), info = paste(format(args), collapse = ", "))
  }
})

test_that("bad lengths and types are R errors, the last bad argument reported", {
  cases <- list(
    list(args = list(numeric(0), 14, 0.95), msg = "Expecting a single value: [extent=0]."),
    list(args = list(NULL, 14, 0.95), msg = "Expecting a single value: [extent=0]."),
    list(args = list(1, c(14, 15), 0.95), msg = "Expecting a single value: [extent=2]."),
    list(args = list(1, 14, "0.95"),
         msg = "Not compatible with requested type: [type=character; target=double]."),
    list(args = list(1, list(14), 0.95),
         msg = "Not compatible with requested type: [type=list; target=double]."),
    list(args = list(c(1, 2), 14, "a"),
         msg = "Not compatible with requested type: [type=character; target=double]."),
    list(args = list("a", 14, numeric(0)), msg = "Expecting a single value: [extent=0].")
  )
  for (case in cases) {
    err <- tryCatch(do.call(lands, case$args), error = function(e) e)
    expect_s3_class(err, "error")
    expect_identical(conditionMessage(err), case$msg)
  }
})

test_that("an error leaves the routine usable and the RNG state untouched", {
  set.seed(1)
  before <- .Random.seed
  expect_error(lands("x", 14, 0.95))
  expect_identical(.Random.seed, before)
  expect_equal(lands(0.4272, 14, 0.95), 1.9937, tolerance = 1e-4)
})
