# Run by test-land-h-parallel.R: land_h() on two forked workers and this process, with the
# claims in dir/claims (dir is the first argument), on far more work than the test waits
# for. The test kills this process and watches its workers end.
library(Velbrook)
dir <- commandArgs(TRUE)[1]
assign("claims_bases", file.path(dir, "claims"), envir = Velbrook:::dispatch_state)
writeLines(as.character(Sys.getpid()), file.path(dir, "started"))
# About 100 s of work for one process.
n <- rep(c(5, 20, 100), length.out = 1e5)
s <- seq(0.1, 3, length.out = 1e5)
land_h(n, s, cores = 3)
