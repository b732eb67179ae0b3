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
    list(args = list(5, -1), msg = "'s' must be positive and finite"),
    list(args = list(5, 1, cores = 0), msg = "'cores' must be a single whole number of at least 1"),
    list(args = list(5, 1, cl = "cluster"),
         msg = "'cl' must be NULL or a cluster made by the parallel package")
  )
  for (case in cases) {
    expect_condition_at(as.call(c(as.name("land_h_table"), case$args)), case$msg)
  }
  # A warning from the values is the table's too.
  w <- tryCatch(land_h_table(3, 1, 1 - 1e-9), warning = function(w) w)
  expect_identical(conditionCall(w), quote(land_h_table(3, 1, 1 - 1e-9)))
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

# The lines and the legend of a plot, read back from the device's display list, in the
# plot's internal coordinates (log10 of the values on a logarithmic axis, where the lines
# are straight and where strwidth() measures in "user" units).
drawn <- function(tab, ...) {
  grDevices::pdf(NULL, width = 8, height = 6)
  on.exit(grDevices::dev.off())
  grDevices::dev.control("enable")
  plot(tab, ...)
  logged <- function(v) log10(replace(v, !(v > 0), NA))
  tx <- if (graphics::par("xlog")) logged else identity
  ty <- if (graphics::par("ylog")) logged else identity
  ops <- lapply(grDevices::recordPlot()[[1]], function(op) op[[2]])
  names <- vapply(ops, function(op) op[[1]]$name, "")
  lines <- lapply(ops[names == "C_plotXY"], function(op) {
    list(x = tx(op[[2]]$x), y = ty(op[[2]]$y), type = op[[3]], lty = op[[5]], col = op[[6]])
  })
  lines <- Filter(function(l) l$type == "l", lines)
  seg <- ops[names == "C_segments"][[1]]
  text <- ops[names == "C_text"][[1]]
  labels <- text[[3]]
  # The legend's box: from the line samples to the end of the longest label, half a line
  # above the first entry and below the last.
  half <- graphics::strheight("n", units = "user")
  box <- list(x = c(min(tx(seg[[2]])), max(tx(text[[2]]$x) + graphics::strwidth(labels))),
              y = c(min(ty(seg[[3]])) - half, max(ty(seg[[3]])) + half))
  list(lines = lines, legend = list(labels = labels, col = seg$col, lty = seg$lty), box = box)
}

# Points along a polyline, 100 per segment; segments with an end that is not drawn (NA
# after the logarithm) are left out, as lines() leaves them out.
along <- function(x, y) {
  f <- seq(0, 1, length.out = 100)
  k <- length(x)
  pts <- list(x = c(outer(f, diff(x)) + rep(x[-k], each = 100)),
              y = c(outer(f, diff(y)) + rep(y[-k], each = 100)))
  keep <- is.finite(pts$x) & is.finite(pts$y)
  list(x = pts$x[keep], y = pts$y[keep])
}

covered <- function(plot) {
  sum(vapply(plot$lines, function(l) {
    pts <- along(l$x, l$y)
    sum(pts$x >= plot$box$x[1] & pts$x <= plot$box$x[2] &
        pts$y >= plot$box$y[1] & pts$y <= plot$box$y[2])
  }, 0))
}

test_that("each n has one colour, the legend's colours match, and the legend hides no curve", {
  ns <- c(3, 5, 10, 25, 100)
  crossing <- structure(data.frame(n = rep(c(5, 10), each = 10), s = rep(1:10, 2),
                                   p = 0.95, H = c(1:10, 10:1)),
                        class = c("land_h_table", "data.frame"))
  # Each table with the axes it is drawn on: H at p = 0.05 is negative, so its axis of H
  # stays linear.
  cases <- list(
    list(name = "one_p", tab = land_h_table(ns, seq(0.1, 2.5, 0.1), p = 0.05), log = c("", "x")),
    list(name = "two_p", tab = land_h_table(ns, seq(0.1, 2.5, 0.1), p = c(0.9, 0.95)),
         log = c("", "x", "y", "xy")),
    # Curves crossing every corner: the legend must be given room above them.
    list(name = "crossing", tab = crossing, log = c("", "x", "y", "xy")))
  for (case in cases) {
    for (log in case$log) {
      tab <- case$tab
      name <- sprintf("%s, log = \"%s\"", case$name, log)
      plot <- drawn(tab, log = log)
      n_tab <- sort(unique(tab$n))
      p_tab <- sort(unique(tab$p))
      # Lines are drawn n by n, each n over every p.
      expect_length(plot$lines, length(n_tab) * length(p_tab))
      line_col <- vapply(plot$lines, `[[`, "", "col")
      per_n <- split(line_col, rep(seq_along(n_tab), each = length(p_tab)))
      expect_true(all(lengths(lapply(per_n, unique)) == 1L), info = name)
      colours <- vapply(per_n, `[[`, "", 1L)
      expect_false(anyDuplicated(colours) > 0, info = name)
      labels <- plot$legend$labels
      expect_identical(plot$legend$col[match(paste("n =", n_tab), labels)], unname(colours),
                       info = name)
      if (length(p_tab) > 1L) {
        at <- match(paste("p =", format(p_tab, trim = TRUE)), labels)
        expect_identical(plot$legend$col[at], rep("black", length(p_tab)))
        expect_equal(plot$legend$lty[at], seq_along(p_tab))
      }
      expect_identical(covered(plot), 0, info = name)
    }
  }
  # The legend the user places is where the user puts it, and it may then cover a curve.
  plot <- drawn(crossing, legend.pos = "topleft")
  expect_gt(covered(plot), 0)
})

test_that("a logarithmic axis of H draws the positive values and says what it leaves out", {
  # H at p = 0.5 is positive and near 0 for small s, at p = 0.05 negative.
  mixed <- land_h_table(n = c(5, 10), s = c(0.05, 0.5, 1, 2), p = c(0.05, 0.5))
  expect_warning(plot <- drawn(mixed, log = "y"),
                 "^8 values of H <= 0 omitted from the logarithmic plot$")
  expect_identical(covered(plot), 0)
  negative <- land_h_table(n = c(5, 10), s = c(0.5, 1), p = 0.05)
  expect_error(drawn(negative, log = "xy"),
               "^no value of H is positive: nothing to draw with log = \"xy\"$")
})

test_that("demo() writes its plot into the session's temporary directory and says so", {
  skip_if(!nzchar(system.file("demo", "velbrook_demo.R", package = "Velbrook")),
          "the demo is not installed")
  wd <- tempfile("demo-wd")
  dir.create(wd)
  on.exit(unlink(wd, recursive = TRUE))
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script), add = TRUE)
  writeLines(c(
    sprintf("setwd(%s)", deparse(wd)),
    "demo('velbrook_demo', package = 'Velbrook', ask = FALSE, echo = FALSE)",
    "written <- list.files(tempdir(), pattern = '^land_h[.](png|pdf)$', full.names = TRUE)",
    "cat('WRITTEN', normalizePath(written), '\\n')"), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script), stdout = TRUE,
                 stderr = TRUE, env = paste0("R_LIBS=", paste(.libPaths(), collapse = ":")))
  expect_null(attr(out, "status"))
  written <- sub("^WRITTEN (.*) $", "\\1", grep("^WRITTEN ", out, value = TRUE))
  expect_length(written, 1L)
  expect_match(written, "land_h[.](png|pdf)$")
  # The demo names the file it wrote, and the working directory is left as it was.
  expect_true(any(grepl(paste("to", written), out, fixed = TRUE)))
  expect_length(list.files(wd, recursive = TRUE, include.dirs = TRUE), 0L)
})
