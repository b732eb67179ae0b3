# Run by test-land-h-parallel.R as the leader of a process group of its own, as an R session
# in a terminal is: land_h() on a socket cluster, whose workers join the group, and then on
# forked workers, each stopped by SIGINT to the whole group, as Ctrl-C sends it. Each step
# leaves a file in `dir` (the first argument) for the test to time it by; what the session
# saw after each interrupt is saved in dir/result.rds. The second argument is the test
# helper that finds a process's children.
library(Velbrook)
dir <- commandArgs(TRUE)[1]
step <- function(name) writeLines(as.character(Sys.getpid()), file.path(dir, name))
source(commandArgs(TRUE)[2])  # children_of()
collect <- function(expr) {
  warnings <- character()
  value <- withCallingHandlers(
    tryCatch(expr, interrupt = function(e) "interrupted",
             error = function(e) paste("error:", conditionMessage(e))),
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  list(value = value, warnings = warnings)
}
# About 15 s of work for one process, far longer than the test waits before interrupting.
n <- rep(c(5, 20, 100), length.out = 30000)
s <- seq(0.1, 3, length.out = 30000)
small <- list(n = c(5, 20, 100), s = c(0.5, 1, 2))
result <- list(serial = land_h(small$n, small$s))

cl <- parallel::makePSOCKcluster(3)
library_dir <- normalizePath(dirname(system.file(package = "Velbrook")))
parallel::clusterCall(cl, .libPaths, c(library_dir, .libPaths()))
result$workers <- unlist(parallel::clusterCall(cl, Sys.getpid))
step("cluster-started")
result$cluster <- collect(land_h(n, s, cl = cl))
step("cluster-returned")
result$cluster_next <- collect(land_h(small$n, small$s, cl = cl))
result$cluster_echo <- collect(parallel::clusterCall(cl, function() "next"))
parallel::stopCluster(cl)

claims <- file.path(dir, "claims")
dir.create(claims)
assign("claims_bases", claims, envir = Velbrook:::dispatch_state)
step("forked-started")
result$forked <- collect(land_h(n, s, cores = 3))
step("forked-returned")
result$claims_left <- list.files(claims, all.files = TRUE, no.. = TRUE)
result$children_left <- children_of(Sys.getpid())
result$forked_next <- collect(land_h(small$n, small$s, cores = 3))
saveRDS(result, file.path(dir, "result.rds"))
step("done")
