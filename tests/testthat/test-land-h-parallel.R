# land_h over forked processes and clusters: the serial values in the caller's order, results
# left on a cluster never taken for this call's, failures named, small jobs kept in the caller,
# and the progress bar.

# A job of 360 values whose costs differ about thirtyfold (n from 3 to 1000, s from 0.1 to 4,
# both tails), with repeats, so that any mix-up of tasks or of positions shows.
parallel_job <- function() {
  i <- 0:359
  list(n = c(3, 5, 10, 20, 50, 100, 200, 500, 1000)[i %% 9 + 1],
       s = 0.1 + 3.9 * ((i * 7) %% 360) / 359,
       p = c(0.01, 0.95, 0.5, 0.99)[i %/% 90 + 1])
}

# Counts the processes land_h forks while `expr` runs.
count_forks <- function(expr) {
  count <- new.env()
  count$forks <- 0
  bump <- function() count$forks <- count$forks + 1
  suppressMessages(trace("mcparallel", as.call(list(bump)), where = asNamespace("parallel"),
                         print = FALSE))
  on.exit(suppressMessages(untrace("mcparallel", where = asNamespace("parallel"))))
  force(expr)
  count$forks
}

test_that("forked workers and a socket cluster give the serial values in the caller's order", {
  job <- parallel_job()
  serial <- land_h(job$n, job$s, job$p)
  if (.Platform$OS.type != "windows") {
    forks <- count_forks(forked <- land_h(job$n, job$s, job$p, cores = 3))
    expect_gt(forks, 0)
    expect_identical(forked, serial)
    # More processes than the work can use, and missing values between the valid ones.
    n <- job$n
    n[c(1, 100, 360)] <- NA
    expect_identical(land_h(n, job$s, job$p, cores = 15), replace(serial, c(1, 100, 360), NA))
  }
  cl <- velbrook_cluster(2)
  on.exit(parallel::stopCluster(cl))
  expect_identical(land_h(job$n, job$s, job$p, cl = cl), serial)
  expect_identical(land_h_table(n = c(5, 50), s = c(0.5, 1, 2), p = 0.9, cl = cl),
                   land_h_table(n = c(5, 50), s = c(0.5, 1, 2), p = 0.9))
})

test_that("results left waiting on cluster nodes are set aside, never returned", {
  job <- parallel_job()
  serial <- land_h(job$n, job$s, job$p)
  cl <- velbrook_cluster(2)
  on.exit(parallel::stopCluster(cl))
  send_call <- utils::getFromNamespace("sendCall", "parallel")
  # On node 1 an untagged vector, as a user's own call leaves it; on node 2, still being
  # computed, values shaped like those of a task, tagged as task 1 of another call.
  send_call(cl[[1]], function() rep(1, 20), list())
  send_call(cl[[2]], function() {
    Sys.sleep(0.3)
    rep(2, 20)
  }, list(), tag = list(call = c(1, 2, 3), task = 1L))
  expect_identical(land_h(job$n, job$s, job$p, cl = cl), serial)
  # Nothing is left behind: each node answers the next call with its own answer.
  expect_identical(parallel::clusterCall(cl, function() "next"), list("next", "next"))
  # A call interrupted in the middle (a forked process sends this one SIGINT, as Ctrl-C
  # does) collects the tasks it had handed out before it returns, and the next call is right.
  skip_on_os("windows")
  caller <- Sys.getpid()
  interrupter <- parallel::mcparallel({
    Sys.sleep(0.2)
    tools::pskill(caller, tools::SIGINT)
  })
  stopped <- tryCatch(land_h(rep(job$n, 4), rep(job$s, 4), rep(job$p, 4), cl = cl),
                      interrupt = function(e) e)
  parallel::mccollect(interrupter)
  expect_s3_class(stopped, "interrupt")
  expect_identical(parallel::clusterCall(cl, function() "next"), list("next", "next"))
  expect_identical(land_h(job$n, job$s, job$p, cl = cl), serial)
})

test_that("a killed forked worker, a lost node and a failing node are errors naming the cause", {
  skip_on_os("windows")
  skip_if_not(file.exists("/proc/self/stat"), "needs /proc to find the forked workers")
  # A watcher process kills, with SIGKILL, the first child of this session that it sees
  # appear (children already there, such as exiting cluster workers, are left alone).
  children_of <- function(parent) {
    stats <- Sys.glob("/proc/[0-9]*/stat")
    ppid <- vapply(stats, function(f) {
      line <- tryCatch(readLines(f, warn = FALSE)[1L], condition = function(e) NA_character_)
      as.integer(strsplit(sub(".*\\) ", "", line), " ")[[1L]][2L])
    }, 0L, USE.NAMES = FALSE)
    as.integer(basename(dirname(stats)))[!is.na(ppid) & ppid == parent]
  }
  caller <- Sys.getpid()
  before <- children_of(caller)
  watcher <- parallel::mcparallel({
    victim <- NA_integer_
    give_up <- Sys.time() + 20
    while (is.na(victim) && Sys.time() < give_up) {
      victim <- setdiff(children_of(caller), c(before, Sys.getpid()))[1L]
      Sys.sleep(0.002)
    }
    if (!is.na(victim)) {
      tools::pskill(victim, tools::SIGKILL)
    }
    victim
  }, mc.set.seed = FALSE)
  err <- tryCatch(land_h(1000, rep(seq(1, 4, length.out = 30), 8), 0.05, cores = 2),
                  error = function(e) e)
  killed <- parallel::mccollect(watcher)[[1L]]
  expect_s3_class(err, "error")
  expect_match(conditionMessage(err), paste0("forked worker \\(process ", killed,
                                             "\\) ended without returning its values"))

  cl <- velbrook_cluster(2)
  # stopCluster() stops at the dead node; closing the connections ends the live one.
  on.exit(for (node in cl) try(close(node$con), silent = TRUE))
  node_pid <- parallel::clusterCall(cl[1], Sys.getpid)[[1L]]
  tools::pskill(node_pid, tools::SIGKILL)
  Sys.sleep(0.2)
  job <- parallel_job()
  expect_error(land_h(job$n, job$s, job$p, cl = cl),
               "(lost contact with|cannot send work to) (a )?node")

  # Nodes that cannot load the package: their own error is reported.
  bare <- parallel::makePSOCKcluster(2)
  on.exit(parallel::stopCluster(bare), add = TRUE)
  parallel::clusterEvalQ(bare, invisible(.libPaths(.Library)))
  skip_if(any(unlist(parallel::clusterCall(bare, requireNamespace, "Velbrook", quietly = TRUE))),
          "Velbrook is installed in R's own library")
  expect_error(land_h(job$n, job$s, job$p, cl = bare),
               "a worker failed while computing Land's H: .*cannot be loaded on this worker")
})

test_that("a small job runs in the caller whatever cores says; a large one forks", {
  skip_on_os("windows")
  expect_identical(count_forks(small <- land_h(10, c(0.2, 0.5, 1), 0.95, cores = 8)), 0)
  expect_identical(small, land_h(10, c(0.2, 0.5, 1), 0.95))
  job <- parallel_job()
  expect_gt(count_forks(land_h(job$n, job$s, job$p, cores = 2)), 0)
})

test_that("the progress bar is silent unless asked for, and advances serially and in parallel", {
  old <- options(velbrook.progress.delay = 0)
  on.exit(options(old))
  job <- parallel_job()
  # Tests run non-interactively: by default, nothing is printed.
  expect_false(eval(formals(land_h)$progress))
  printed <- function(...) capture.output(h <- land_h(job$n, job$s, job$p, ...))
  expect_identical(printed(), character(0))
  shown <- function(...) paste(printed(..., progress = TRUE), collapse = "")
  expect_match(shown(), "=\\| 100%")
  if (.Platform$OS.type != "windows") {
    expect_identical(printed(cores = 2), character(0))
    expect_match(shown(cores = 2), "=\\| 100%")
  }
  cl <- velbrook_cluster(2)
  on.exit(parallel::stopCluster(cl), add = TRUE)
  expect_match(shown(cl = cl), "=\\| 100%")
  expect_error(land_h(10, 1, progress = NA), "'progress' must be TRUE or FALSE")
  expect_error(land_h_table(10, 1, progress = "yes"), "'progress' must be TRUE or FALSE")
  # Without the option, the bar waits two seconds, so a short call prints nothing.
  options(velbrook.progress.delay = NULL)
  expect_identical(capture.output(h <- land_h(10, c(0.5, 1), progress = TRUE)), character(0))
})
