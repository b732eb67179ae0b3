# The README's R lines, run as a new user runs them: each without error or warning, and each
# number its comments quote (to 3 decimals or more) in what the line prints. The README is in
# the source tree, not in the package, so R CMD check has none to run.

readme_r_lines <- function(path) {
  lines <- readLines(path, warn = FALSE)
  start <- match("    library(Velbrook)", lines)
  if (is.na(start)) {
    return(character(0))
  }
  end <- start
  while (end < length(lines) && startsWith(lines[end + 1L], "    ")) {
    end <- end + 1L
  }
  sub("^    ", "", lines[start:end])
}

test_that("the README's R lines run and print the numbers their comments give", {
  path <- file.path(testthat::test_path(), "..", "..", "README.md")
  skip_if_not(file.exists(path), "the README is in the source tree only")
  code <- readme_r_lines(path)
  expect_gt(length(code), 5)
  env <- new.env(parent = globalenv())
  for (line in code) {
    warnings <- character(0)
    printed <- withCallingHandlers(
      capture.output(print(eval(parse(text = line), env))),
      warning = function(w) {
        warnings <<- c(warnings, conditionMessage(w))
        invokeRestart("muffleWarning")
      })
    expect_identical(warnings, character(0), label = line)
    comment <- sub("^[^#]*#?", "", line)
    for (number in regmatches(comment, gregexpr("[0-9]+\\.[0-9]{3,}", comment))[[1]]) {
      expect_true(any(grepl(number, printed, fixed = TRUE)),
                  label = sprintf("%s prints %s", line, number))
    }
  }
})
