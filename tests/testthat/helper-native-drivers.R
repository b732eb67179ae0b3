# The small programs of the native build that R's tests compare with (tests/agreement/),
# which make r-test names in environment variables. Where a variable is unset (R CMD check,
# which has no build tree) the test is skipped; where it is set, a missing program is an
# error.
native_driver <- function(variable) {
  driver <- Sys.getenv(variable)
  skip_if(driver == "", paste(variable, "is unset: no native build to compare with"))
  if (!file.exists(driver)) {
    stop(variable, " names ", driver, ", which does not exist: build it with make native")
  }
  driver
}

# A driver's answers to request lines, one line each; any failure of the program stops the
# test.
driver_answers <- function(driver, requests) {
  out <- suppressWarnings(system2(driver, stdout = TRUE, stderr = TRUE, input = requests))
  status <- attr(out, "status")
  if (!is.null(status) || length(out) != length(requests)) {
    stop(basename(driver), " failed: ", paste(out, collapse = "\n"))
  }
  out
}
