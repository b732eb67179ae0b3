# Memory safety of the native routine: every allocation a garbage collection under
# gctorture, errors raised from inside the routine, and unloading and reloading the library.

test_that("the routine gives the right answers and errors under gctorture", {
  # Land's published table: 1.9939 for n = 15, s = 0.4272 at 0.95 (interpolated, 5e-4).
  # As s -> 0, H tends to the t quantile scaled by sqrt(nu / n): qt(0.95, 14) = 1.7613101357748917.
  gctorture(TRUE)
  land <- Velbrook:::lands_C(0.4272, 14, 0.95)
  small_s <- Velbrook:::lands_C(1e-8, 14L, 0.95)
  outside <- Velbrook:::lands_C(1, 1, 0.95)
  na_arg <- Velbrook:::lands_C(1, 14, NA)
  empty <- tryCatch(Velbrook:::lands_C(numeric(0), 14, 0.95), error = function(e) e)
  text <- tryCatch(Velbrook:::lands_C(1, 14, "0.95"), error = function(e) e)
  after_errors <- Velbrook:::lands_C(0.4272, 14, 0.95)
  gctorture(FALSE)

  expect_lt(abs(land - 1.9939), 5e-4)
  expect_equal(small_s, 1.7613101357748917 * sqrt(14 / 15), tolerance = 1e-6)
  expect_true(is.nan(outside))
  expect_true(is.nan(na_arg))
  expect_identical(conditionMessage(empty), "Expecting a single value: [extent=0].")
  expect_identical(conditionMessage(text),
                   "Not compatible with requested type: [type=character; target=double].")
  expect_identical(after_errors, land)
})

test_that("the library unloads and reloads", {
  # In a fresh R process, so that no object of this session keeps a pointer into the
  # unloaded library.
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    "before <- Velbrook:::lands_C(0.4272, 14, 0.95)",
    "path <- getNamespaceInfo('Velbrook', 'path')",
    "unloadNamespace('Velbrook')",
    "library.dynam.unload('Velbrook', path)",
    "gone <- !('Velbrook' %in% names(getLoadedDLLs()))",
    "again <- Velbrook:::lands_C(0.4272, 14, 0.95)",
    "back <- 'Velbrook' %in% names(getLoadedDLLs())",
    "n_routines <- length(getDLLRegisteredRoutines('Velbrook')$.Call)",
    "cat(gone, back, n_routines, identical(before, again), '\\n')"
  ), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script), stdout = TRUE,
                 stderr = TRUE, env = paste0("R_LIBS=", paste(.libPaths(), collapse = ":")))
  expect_null(attr(out, "status"))
  expect_identical(out[length(out)], "TRUE TRUE 1 TRUE ")
})
