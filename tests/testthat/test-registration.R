test_that("placeholder", expect_true(TRUE))
