# The H table and its plot.

test_that("the table holds every combination, sorted, with H from land_h", {
  tab <- land_h_table(n = c(10, 5, 5), s = c(1, 0.5), p = c(0.95, 0.05))
  expect_s3_class(tab, c("land_h_table", "data.frame"), exact = TRUE)
  expect_named(tab, c("n", "s", "p", "H"))
  expect_identical(tab$n, rep(c(5, 5, 10, 10), 2))
  expect_identical(tab$s, rep(c(0.5, 1), 4))
  expect_identical(tab$p, rep(c(0.05, 0.95), each = 4))
  expect_identical(tab$H, land_h(tab$n, tab$s, tab$p))
})

test_that("bad grids are errors naming the argument", {
  cases <- list(
    list(args = list(numeric(0), 1), msg = "'n' must be a non-empty numeric vector without missing values"),
    list(args = list(5, c(1, NA)), msg = "'s' must be a non-empty numeric vector without missing values"),
    list(args = list(5, 1, "a"), msg = "'p' must be a non-empty numeric vector without missing values"),
    list(args = list(c(2, 5), 1), msg = "'n' must be finite and at least 3"),
    list(args = list(5, -1), msg = "'s' must be positive and finite")
  )
  for (case in cases) {
    err <- tryCatch(do.call(land_h_table, case$args), error = function(e) e)
    expect_identical(conditionMessage(err), case$msg)
  }
})

test_that("the plot method draws one line per n and p and returns the table invisibly", {
  tab <- land_h_table(n = c(4, 10), s = c(0.5, 1, 1.5), p = c(0.9, 0.95))
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  expect_invisible(res <- plot(tab, main = "H"))
  grDevices::dev.off()
  expect_identical(res, tab)
  expect_gt(file.size(file), 0)
  unlink(file)
  # The display list records one point-and-line call for the empty frame and one per line.
  grDevices::pdf(NULL)
  grDevices::dev.control("enable")
  plot(tab, legend.pos = NULL)
  ops <- vapply(grDevices::recordPlot()[[1]], function(op) op[[2]][[1]]$name, "")
  grDevices::dev.off()
  expect_identical(sum(ops == "C_plotXY"), 1L + 4L)
})
