# The package's citation: clean, and citing Land's papers of 1971 and 1975.

test_that("citation() gives the package and Land's two papers without a warning", {
  expect_silent(cit <- citation("Velbrook"))
  expect_length(cit, 3L)
  expect_identical(unlist(cit$year), c(format(packageDate("Velbrook"), "%Y"), "1971", "1975"))
  expect_identical(unlist(cit$pages)[1:2], c("1187--1205", "385--419"))
  expect_match(format(cit[1], style = "text"), "R package version", fixed = TRUE)
})
