# The package's documents: its citation, clean and citing Land's papers of 1971 and 1975,
# and its changelog.

test_that("citation() gives the package and Land's two papers without a warning", {
  expect_silent(cit <- citation("Velbrook"))
  expect_length(cit, 3L)
  expect_identical(unlist(cit$year), c(format(packageDate("Velbrook"), "%Y"), "1971", "1975"))
  expect_identical(unlist(cit$pages)[1:2], c("1187--1205", "385--419"))
  expect_match(format(cit[1], style = "text"), "R package version", fixed = TRUE)
})

test_that("news() reads the changelog", {
  # R reads NEWS.md with commonmark and xml2; without them news() fails.
  db <- news(package = "Velbrook")
  expect_s3_class(db, "news_db")
  expect_gt(nrow(db), 0L)
  expect_identical(unique(db$Version), format(packageVersion("Velbrook")))
  expect_false(anyNA(db$Text))
})
