library(testthat)
library(Velbrook)

test_check("Velbrook")
