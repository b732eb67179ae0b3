# Run by test-land-h-parallel.R: land_h() on two forked workers and this process, with the
# claims in dir/claims (dir is the first argument), on far more work than the test waits
# for. The test kills this process and watches its workers end. With "stall" as the second
# argument this process, once the workers are forked, sleeps instead of taking its share,
# so that they finish all the work and wait to hand over their values.
library(Velbrook)
args <- commandArgs(TRUE)
dir <- args[1]
assign("claims_bases", file.path(dir, "claims"), envir = Velbrook:::dispatch_state)
if (identical(args[2], "stall")) {
  caller <- Sys.getpid()
  trace("claim_tasks", substitute(if (Sys.getpid() == caller) Sys.sleep(600), list(caller = caller)),
        where = asNamespace("Velbrook"), print = FALSE)
  # About 4 s of work, whose values do not fit in a pipe's buffer.
  n <- 5
  s <- seq(0.05, 0.3, length.out = 20000)
} else {
  # About 100 s of work.
  n <- rep(c(5, 20, 100), length.out = 1e5)
  s <- seq(0.1, 3, length.out = 1e5)
}
writeLines(as.character(Sys.getpid()), file.path(dir, "started"))
land_h(n, s, cores = 3)
