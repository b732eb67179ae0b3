# The R lines of the README and of doc/r.md, run as a new user runs them: each without error
# or warning (but the one that limits from non-detects are approximate), and each number
# that its comment quotes to 3 decimals or more found in what the line prints. These files are in the source tree, not in the package, so R CMD check has
# none to run; the vignette, which make install does not build, is left out.

# The blocks of code (lines indented by four spaces) that start with one of `starts`.
r_blocks <- function(path, starts = c("library(Velbrook)", "power_land_test(")) {
  lines <- readLines(path, warn = FALSE)
  code <- startsWith(lines, "    ")
  out <- character(0)
  i <- 1L
  while (i <= length(lines)) {
    first <- i == 1L || !code[i - 1L]
    if (code[i] && first && any(startsWith(sub("^    ", "", lines[i]), starts))) {
      while (i <= length(lines) && code[i]) {
        out <- c(out, sub("^    ", "", lines[i]))
        i <- i + 1L
      }
    } else {
      i <- i + 1L
    }
  }
  out[!startsWith(out, "vignette(")]
}

test_that("the R lines of the README and doc/r.md run and print the numbers their comments give", {
  root <- file.path(testthat::test_path(), "..", "..")
  skip_if_not(file.exists(file.path(root, "README.md")), "the README is in the source tree only")
  grDevices::pdf(NULL)  # for the plots
  on.exit(grDevices::dev.off())
  for (page in c("README.md", "doc/r.md")) {
    code <- r_blocks(file.path(root, page))
    expect_gt(length(code), 5, label = page)
    env <- new.env(parent = globalenv())
    for (line in code) {
      warnings <- character(0)
      printed <- withCallingHandlers(
        capture.output(print(eval(parse(text = line), env))),
        warning = function(w) {
          # A line with non-detects warns that its limits are approximate, as it must.
          if (!(inherits(w, "velbrook_approximate") && grepl("censored = ", line))) {
            warnings <<- c(warnings, conditionMessage(w))
          }
          invokeRestart("muffleWarning")
        })
      what <- sprintf("%s: %s", page, line)
      expect_identical(warnings, character(0), label = what)
      comment <- sub("^[^#]*#?", "", line)
      for (number in regmatches(comment, gregexpr("[0-9]+\\.[0-9]{3,}", comment))[[1]]) {
        expect_true(any(grepl(number, printed, fixed = TRUE)),
                    label = sprintf("%s prints %s", what, number))
      }
    }
  }
})
