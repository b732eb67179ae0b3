# How long land_h's forked workers outlive a caller killed by SIGKILL or SIGTERM (which end R
# without its exit handlers), and what the caller leaves of its claims. Each round starts an
# R process that runs land_h(cores = 3) on about 100 s of work, kills it once its two workers
# have computed for a second, and times until both workers have ended (polling /proc every
# 10 ms); then counts the entries left in the claims' place, before and after a later call.
#
# Usage: Rscript bench/killed_caller.R [rounds]   (Linux: it reads /proc; default 5 rounds)
# The package must be installed where R finds it (make bench sets R_LIBS to build/Rlib).

library(Velbrook)

args <- commandArgs(trailingOnly = TRUE)
rounds <- if (length(args)) as.integer(args[[1L]]) else 5L
if (!file.exists("/proc/self/stat")) stop("this benchmark reads /proc (Linux)")

load_average <- function() paste(strsplit(readLines("/proc/loadavg"), " ")[[1L]][1:3], collapse = " ")

# The fields of /proc/<pid>/stat after the command name, NULL for no such process.
stat_of <- function(pid) {
  line <- tryCatch(readLines(sprintf("/proc/%d/stat", pid), warn = FALSE)[1L],
                   condition = function(e) NA_character_)
  if (is.na(line)) NULL else strsplit(sub(".*\\) ", "", line), " ")[[1L]]
}
running <- function(pid) {
  vapply(pid, function(one) {
    stat <- stat_of(one)
    !is.null(stat) && !(stat[1L] %in% c("Z", "X"))
  }, NA)
}
children_of <- function(parent) {
  pids <- as.integer(basename(Sys.glob("/proc/[0-9]*")))
  pids[vapply(pids, function(pid) identical(as.integer(stat_of(pid)[2L]), as.integer(parent)), NA)]
}
wait_until <- function(seconds, ready, step = 0.01) {
  give_up <- Sys.time() + seconds
  while (!ready() && Sys.time() < give_up) Sys.sleep(step)
  ready()
}

dir <- tempfile("killed-caller-")
claims <- file.path(dir, "claims")
dir.create(claims, recursive = TRUE)
on.exit(unlink(dir, recursive = TRUE))
script <- file.path(dir, "caller.R")
writeLines(c(
  "library(Velbrook)",
  sprintf("assign('claims_bases', '%s', envir = Velbrook:::dispatch_state)", claims),
  sprintf("writeLines(as.character(Sys.getpid()), '%s')", file.path(dir, "started")),
  "n <- rep(c(5, 20, 100), length.out = 1e5)",
  "s <- seq(0.1, 3, length.out = 1e5)",
  "land_h(n, s, cores = 3)"), script)
rscript <- file.path(R.home("bin"), "Rscript")
library_dir <- normalizePath(dirname(system.file(package = "Velbrook")))

cat(sprintf("land_h(cores = 3) killed after its workers computed for 1 s; %d rounds per signal\n",
            rounds))
cat(sprintf("load average at the start (1, 5, 15 min): %s\n\n", load_average()))
cat(sprintf("  %-8s %28s %26s\n", "signal", "workers ended after (s)", "claim entries left"))
signals <- list(SIGKILL = tools::SIGKILL, SIGTERM = tools::SIGTERM)
for (name in names(signals)) {
  after <- numeric()
  left <- integer()
  for (r in seq_len(rounds)) {
    unlink(file.path(dir, "started"))
    system(sprintf("R_LIBS=%s %s --vanilla %s > /dev/null 2>&1 &", shQuote(library_dir),
                   shQuote(rscript), shQuote(script)))
    if (!wait_until(60, function() file.exists(file.path(dir, "started")), 0.05)) {
      stop("the caller did not start")
    }
    pid <- as.integer(readLines(file.path(dir, "started")))
    if (!wait_until(60, function() length(children_of(pid)) == 2L, 0.05)) {
      stop("the caller did not fork its workers")
    }
    workers <- children_of(pid)
    Sys.sleep(1)
    tools::pskill(pid, signals[[name]])
    killed <- Sys.time()
    if (!wait_until(60, function() !any(running(workers)))) {
      tools::pskill(workers, tools::SIGKILL)
      stop("the workers outlived their caller by a minute")
    }
    after[r] <- as.numeric(Sys.time() - killed, units = "secs")
    left[r] <- length(list.files(claims, recursive = TRUE, include.dirs = TRUE))
  }
  cat(sprintf("  %-8s %28s %26s\n", name,
              sprintf("median %.2f, max %.2f", median(after), max(after)),
              paste(left, collapse = " ")))
}
# A later forked call with the same place for its claims removes whatever a killed caller left.
assign("claims_bases", claims, envir = Velbrook:::dispatch_state)
invisible(land_h(rep(c(5, 20, 100), 120), seq(0.1, 3, length.out = 360), cores = 3))
cat(sprintf("\nclaim entries left after a later forked call: %d\n",
            length(list.files(claims, recursive = TRUE, include.dirs = TRUE))))
cat(sprintf("load average at the end (1, 5, 15 min): %s\n", load_average()))
