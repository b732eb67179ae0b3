# land_h over forked processes and clusters: the serial values in the caller's order, results
# left on a cluster never taken for this call's, failures named, interrupts that return and
# leave nothing behind, claims that fail, small jobs kept in the caller, and the progress bar.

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

# Runs `expr` with the forked workers' claims made in a directory of the test's own (the
# first of `bases` where one can be made), so that what they leave can be seen.
with_claims_in <- function(bases, expr) {
  state <- Velbrook:::dispatch_state
  state$claims_bases <- bases
  on.exit(state$claims_bases <- NULL)
  force(expr)
}

# Runs `expr` with the package's object `name` replaced by `value`, and puts it back.
with_binding <- function(name, value, expr) {
  ns <- asNamespace("Velbrook")
  original <- get(name, ns)
  unlockBinding(name, ns)
  assign(name, value, ns)
  on.exit({
    assign(name, original, ns)
    lockBinding(name, ns)
  })
  force(expr)
}

# Makes land_h on the nodes of `cl` return bend() of its values (bend = identity restores it).
bend_nodes <- function(cl, bend) {
  environment(bend) <- baseenv()
  replace_land_h <- function(bend) {
    ns <- asNamespace("Velbrook")
    if (!exists("velbrook_land_h", globalenv())) {
      assign("velbrook_land_h", get("land_h", ns), globalenv())
    }
    original <- get("velbrook_land_h", globalenv())
    unlockBinding("land_h", ns)
    assign("land_h", function(n, s, p) bend(original(n, s, p)), ns)
    invisible()
  }
  environment(replace_land_h) <- globalenv()
  invisible(parallel::clusterCall(cl, replace_land_h, bend))
}

# The percentages a text progress bar showed, in order.
percents <- function(out) {
  shown <- regmatches(out, gregexpr("[0-9]+%", out))[[1]]
  as.numeric(sub("%", "", shown))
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
  # Leftovers on each node when the call starts: an untagged vector, as a user's own call
  # leaves it; values shaped like those of a task, still being computed, tagged as another
  # call's; and, on each node, a result tagged with the very task the node is given first
  # (node 1 task 1, node 2 task 2), of another call.
  stale <- function(node, tag, delay = 0) {
    args <- if (is.null(tag)) list() else list(tag = tag)
    do.call(send_call, c(list(cl[[node]], function() {
      Sys.sleep(delay)
      rep(node, 20)
    }, list()), args))
  }
  other <- c(1, 2, 3)
  cases <- list(
    untagged_and_other_task = list(list(1, NULL), list(2, list(call = other, task = 1L), 0.3)),
    same_task = list(list(1, list(call = other, task = 1L)),
                     list(2, list(call = other, task = 2L), 0.3)))
  for (name in names(cases)) {
    for (leftover in cases[[name]]) {
      do.call(stale, leftover)
    }
    expect_identical(land_h(job$n, job$s, job$p, cl = cl), serial, info = name)
    # Nothing is left behind: each node answers the next call with its own answer.
    expect_identical(parallel::clusterCall(cl, function() "next"), list("next", "next"),
                     info = name)
  }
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

test_that("Ctrl-C in a terminal stops a call on a cluster or forked workers, and the next is right", {
  # A terminal sends SIGINT to its whole process group, the socket cluster's workers and the
  # forked workers included: an interrupted worker drops its task without a reply. An R
  # session in a group of its own (setsid) is interrupted so, once on a cluster and once on
  # forked workers; each call must return within 15 s (it takes well under one) and leave the
  # cluster usable, or say that it must be restarted, and leave no claims and no processes.
  skip_on_os("windows")
  setsid <- Sys.which("setsid")
  skip_if(!nzchar(setsid), "needs setsid to start R in a process group of its own")
  skip_if_not(file.exists("/proc/self/stat"), "needs /proc to find the process group")
  dir <- tempfile("terminal-")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE))
  library_dir <- normalizePath(dirname(system.file(package = "Velbrook")))
  system(sprintf("R_LIBS=%s %s %s --vanilla %s %s %s > %s 2>&1 &", shQuote(library_dir),
                 setsid, shQuote(file.path(R.home("bin"), "Rscript")),
                 shQuote(normalizePath(test_path("scripts", "interrupted-by-terminal.R"))),
                 shQuote(dir), shQuote(normalizePath(test_path("helper-processes.R"))),
                 shQuote(file.path(dir, "log"))))
  wait_for <- function(step, seconds) {
    give_up <- Sys.time() + seconds
    while (!file.exists(file.path(dir, step)) && Sys.time() < give_up) Sys.sleep(0.05)
    file.exists(file.path(dir, step))
  }
  group <- NA_integer_
  # kill of a negative process id signals the whole group (tools::pskill() takes only
  # positive ones).
  signal_group <- function(signal) {
    system2("kill", c(paste0("-", signal), paste0("-", group)), stderr = FALSE)
  }
  on.exit(if (!is.na(group)) signal_group("KILL"), add = TRUE, after = FALSE)
  log <- function() paste(readLines(file.path(dir, "log"), warn = FALSE), collapse = "\n")
  for (backend in c("cluster", "forked")) {
    started <- wait_for(paste0(backend, "-started"), 120)
    expect(started, paste("the session did not start its", backend, "call:", log()))
    if (!started) return()
    pid <- as.integer(readLines(file.path(dir, paste0(backend, "-started"))))
    stat <- strsplit(sub(".*\\) ", "", readLines(sprintf("/proc/%d/stat", pid))), " ")[[1]]
    group <- as.integer(stat[3L])
    expect_identical(group, pid)
    Sys.sleep(1)
    expect_identical(signal_group("INT"), 0L)
    returned <- wait_for(paste0(backend, "-returned"), 15)
    expect(returned, sprintf("the %s call did not return within 15 s of the interrupt: %s",
                             backend, log()))
    if (!returned) return()
  }
  expect(wait_for("done", 60), paste("the session did not finish:", log()))
  result <- readRDS(file.path(dir, "result.rds"))
  expect_identical(result$cluster$value, "interrupted")
  if (length(result$cluster$warnings)) {
    expect_match(result$cluster$warnings, "restart it \\(parallel::stopCluster\\(\\), then make a new one\\)$")
  } else {
    expect_identical(result$cluster_next, list(value = result$serial, warnings = character()))
    expect_identical(result$cluster_echo$value, list("next", "next", "next"))
  }
  expect_identical(result$forked$value, "interrupted")
  expect_identical(result$claims_left, character())
  expect_identical(result$children_left, integer())
  expect_identical(result$forked_next, list(value = result$serial, warnings = character()))
})

test_that("forked work leaves no claims and no processes, whether it ends or is interrupted", {
  skip_on_os("windows")
  skip_if_not(file.exists("/proc/self/stat"), "needs /proc to find the forked workers")
  job <- parallel_job()
  serial <- land_h(job$n, job$s, job$p)
  claims <- tempfile("claims-")
  dir.create(claims)
  on.exit(unlink(claims, recursive = TRUE))
  left <- function() list.files(claims, all.files = TRUE, no.. = TRUE)
  caller <- Sys.getpid()
  before <- children_of(caller)
  expect_identical(with_claims_in(claims, land_h(job$n, job$s, job$p, cores = 3)), serial)
  expect_identical(left(), character())
  # Interrupted in the middle (SIGINT to this process alone; the terminal's Ctrl-C is the
  # test above, a failure the one below).
  interrupter <- parallel::mcparallel({
    Sys.sleep(0.3)
    tools::pskill(caller, tools::SIGINT)
  })
  stopped <- tryCatch(with_claims_in(claims, land_h(rep(job$n, 20), rep(job$s, 20),
                                                    rep(job$p, 20), cores = 3)),
                      interrupt = function(e) e)
  parallel::mccollect(interrupter)
  expect_s3_class(stopped, "interrupt")
  expect_identical(left(), character())
  expect_identical(new_children_running(caller, c(before, interrupter$pid)), integer())
})

test_that("a killed forked worker, a lost node and a failing node are errors naming the cause", {
  skip_on_os("windows")
  skip_if_not(file.exists("/proc/self/stat"), "needs /proc to find the forked workers")
  # A watcher process kills, with SIGKILL, the first child of this session that it sees
  # appear (children already there, such as exiting cluster workers, are left alone). The
  # call's claims and its other worker must be gone when the error is raised.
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
  claims <- tempfile("claims-")
  dir.create(claims)
  on.exit(unlink(claims, recursive = TRUE))
  err <- tryCatch(with_claims_in(claims, land_h(1000, rep(seq(1, 4, length.out = 30), 8),
                                                0.05, cores = 3)),
                  error = function(e) e)
  killed <- parallel::mccollect(watcher)[[1L]]
  expect_s3_class(err, "error")
  expect_match(conditionMessage(err), paste0("forked worker \\(process ", killed,
                                             "\\) ended without returning its values"))
  expect_identical(list.files(claims, all.files = TRUE, no.. = TRUE), character())
  expect_identical(new_children_running(caller, c(before, watcher$pid)), integer())

  cl <- velbrook_cluster(2)
  # stopCluster() stops at the dead node; closing the connections ends the live one.
  on.exit(for (node in cl) try(close(node$con), silent = TRUE), add = TRUE)
  node_pid <- parallel::clusterCall(cl[1], Sys.getpid)[[1L]]
  tools::pskill(node_pid, tools::SIGKILL)
  Sys.sleep(0.2)
  job <- parallel_job()
  # The lost node is named in a warning when it had work of the call when it was lost.
  warned <- character()
  expect_error(withCallingHandlers(land_h(job$n, job$s, job$p, cl = cl), warning = function(w) {
    warned <<- c(warned, conditionMessage(w))
    invokeRestart("muffleWarning")
  }), "(lost contact with|cannot send work to) (a )?node")
  for (w in warned) {
    expect_match(w, "^node 1 of the cluster did not answer .* or lost contact: .* restart it")
  }

  # Nodes that cannot load the package: their own error is reported.
  bare <- parallel::makePSOCKcluster(2)
  on.exit(parallel::stopCluster(bare), add = TRUE)
  parallel::clusterEvalQ(bare, invisible(.libPaths(.Library)))
  skip_if(any(unlist(parallel::clusterCall(bare, requireNamespace, "Velbrook", quietly = TRUE))),
          "Velbrook is installed in R's own library")
  expect_error(land_h(job$n, job$s, job$p, cl = bare),
               "a worker failed while computing Land's H: .*cannot be loaded on this worker")
})

test_that("a worker's or a node's result that does not fit its task does not belong to the call", {
  # Each kind of misfit is given by every forked worker, then by every node, for its first
  # task: too many values, too few, the right number of the wrong type.
  job <- parallel_job()
  serial <- land_h(job$n, job$s, job$p)
  misfits <- list(
    too_many = list(bend = function(h) c(h, 0), type = "double", extra = 1),
    too_few = list(bend = function(h) h[-1], type = "double", extra = -1),
    integers = list(bend = function(h) as.integer(round(h)), type = "integer", extra = 0),
    text = list(bend = function(h) format(h), type = "character", extra = 0))
  # The message, checked to its numbers: m values of the type for a task of t, m = t + extra.
  expect_misfit <- function(err, who, misfit, name) {
    pattern <- paste0("^", who, " returned ([0-9]+) values of type ", misfit$type,
                      " for a task of ([0-9]+): the result does not belong to this call$")
    expect_s3_class(err, "error")
    if (!inherits(err, "error")) return()
    expect_match(conditionMessage(err), pattern, info = name)
    counts <- as.numeric(regmatches(conditionMessage(err),
                                    regexec(pattern, conditionMessage(err)))[[1L]][-1L])
    expect_identical(counts[1] - counts[2], misfit$extra, info = name)
  }
  if (.Platform$OS.type != "windows") {
    caller <- Sys.getpid()
    claim <- get("claim_tasks", asNamespace("Velbrook"))
    for (name in names(misfits)) {
      bend <- misfits[[name]]$bend
      bent <- function(...) {
        r <- claim(...)
        if (Sys.getpid() != caller && length(r$h)) r$h[[1L]] <- bend(r$h[[1L]])
        r
      }
      err <- tryCatch(with_binding("claim_tasks", bent, land_h(job$n, job$s, job$p, cores = 3)),
                      error = function(e) e)
      expect_misfit(err, "a forked worker", misfits[[name]], name)
    }
    expect_identical(land_h(job$n, job$s, job$p, cores = 3), serial)
  }
  cl <- velbrook_cluster(2)
  on.exit(parallel::stopCluster(cl))
  for (name in names(misfits)) {
    bend_nodes(cl, misfits[[name]]$bend)
    err <- tryCatch(land_h(job$n, job$s, job$p, cl = cl), error = function(e) e)
    expect_misfit(err, "node [12] of the cluster", misfits[[name]], name)
  }
  bend_nodes(cl, identity)
  expect_identical(land_h(job$n, job$s, job$p, cl = cl), serial)
})

test_that("a node still silent after an interrupt is named in a warning that says to restart the cluster", {
  skip_on_os("windows")
  # Node 1 sleeps 30 s over its first task; node 2 computes the rest. The call is
  # interrupted at 0.5 s, waits drain_wait (1 s here) for node 1, then names it.
  job <- parallel_job()
  cl <- velbrook_cluster(2)
  pids <- unlist(parallel::clusterCall(cl, Sys.getpid))
  on.exit({
    tools::pskill(pids, tools::SIGKILL)
    for (node in cl) try(close(node$con), silent = TRUE)
  })
  bend_nodes(cl[1], function(h) {
    Sys.sleep(30)
    h
  })
  caller <- Sys.getpid()
  warned <- character()
  stopped <- with_binding("drain_wait", 1, {
    interrupter <- parallel::mcparallel({
      Sys.sleep(0.5)
      tools::pskill(caller, tools::SIGINT)
    })
    on.exit(parallel::mccollect(interrupter), add = TRUE)
    withCallingHandlers(
      tryCatch(land_h(job$n, job$s, job$p, cl = cl), interrupt = function(e) e),
      warning = function(w) {
        warned <<- c(warned, conditionMessage(w))
        invokeRestart("muffleWarning")
      })
  })
  expect_s3_class(stopped, "interrupt")
  expect_identical(warned, paste(
    "node 1 of the cluster did not answer within 1 s after the call stopped, or lost contact:",
    "the cluster may hold work of this call or hang on the next; restart it",
    "(parallel::stopCluster(), then make a new one)"))
})

test_that("forked workers end soon after their caller is killed, and a later call clears its claims", {
  # A caller killed by SIGKILL or SIGTERM runs no exit handler: its workers must notice that
  # it is gone and end (they look after every quarter of a second of work), also those that
  # have finished and wait to hand over their values (the caller stalled), and what it
  # leaves in the claims' place is cleared by the next forked call.
  skip_on_os("windows")
  skip_if_not(file.exists("/proc/self/stat"), "needs /proc to find the forked workers")
  dir <- tempfile("killed-")
  dir.create(claims <- file.path(dir, "claims"), recursive = TRUE)
  on.exit(unlink(dir, recursive = TRUE))
  library_dir <- normalizePath(dirname(system.file(package = "Velbrook")))
  script <- normalizePath(test_path("scripts", "killed-caller.R"))
  wait_until <- function(seconds, ready) {
    give_up <- Sys.time() + seconds
    while (!ready() && Sys.time() < give_up) Sys.sleep(0.05)
    ready()
  }
  # The CPU time a process has used, in clock ticks (NA once it has gone).
  cpu <- function(pid) {
    stat <- tryCatch(strsplit(sub(".*\\) ", "", readLines(sprintf("/proc/%d/stat", pid))), " ")[[1L]],
                     condition = function(e) NA_character_)
    sum(as.numeric(stat[12:13]))
  }
  cases <- list(list(signal = "KILL", mode = "compute"), list(signal = "TERM", mode = "compute"),
                list(signal = "KILL", mode = "stall"))
  for (case in cases) {
    info <- paste0("SIG", case$signal, ", ", case$mode)
    unlink(file.path(dir, "started"))
    system(sprintf("R_LIBS=%s %s --vanilla %s %s %s > %s 2>&1 &", shQuote(library_dir),
                   shQuote(file.path(R.home("bin"), "Rscript")), shQuote(script), shQuote(dir),
                   case$mode, shQuote(file.path(dir, "log"))))
    log <- function() paste(readLines(file.path(dir, "log"), warn = FALSE), collapse = "\n")
    started <- wait_until(60, function() file.exists(file.path(dir, "started")))
    expect(started, paste(info, "- the caller did not start:", log()))
    if (!started) return()
    pid <- as.integer(readLines(file.path(dir, "started")))
    on.exit(tools::pskill(c(pid, children_of(pid)), tools::SIGKILL), add = TRUE, after = FALSE)
    # Both workers forked, and claims taken.
    forked <- wait_until(60, function() {
      length(children_of(pid)) == 2L && length(list.files(claims, recursive = TRUE, include.dirs = TRUE)) > 1L
    })
    expect(forked, paste(info, "- the caller did not fork its workers:", log()))
    if (!forked) return()
    workers <- children_of(pid)
    # Once the caller is killed they are no longer its children.
    on.exit(tools::pskill(workers, tools::SIGKILL), add = TRUE, after = FALSE)
    if (case$mode == "stall") {
      # The workers have done all the work when they stop using the processor.
      idle <- wait_until(60, function() {
        before <- vapply(workers, cpu, 0)
        Sys.sleep(0.5)
        identical(vapply(workers, cpu, 0), before)
      })
      expect(idle, paste(info, "- the workers did not finish the work"))
    }
    expect_identical(tools::pskill(pid, list(KILL = tools::SIGKILL, TERM = tools::SIGTERM)[[case$signal]]),
                     TRUE)
    ended <- wait_until(10, function() !any(running(workers)))
    expect(ended, sprintf("%s: workers %s still running 10 s after their caller was killed",
                          info, paste(workers[running(workers)], collapse = ", ")))
  }
  job <- parallel_job()
  expect_identical(with_claims_in(claims, land_h(job$n, job$s, job$p, cores = 3)),
                   land_h(job$n, job$s, job$p))
  expect_identical(list.files(claims, all.files = TRUE, no.. = TRUE), character())
})

test_that("a forked call removes the claims of callers that have ended, and only those", {
  skip_on_os("windows")
  skip_if_not(file.exists("/proc/self/stat"), "needs /proc to see processes")
  # Owners: a process that ended and was collected, one that ended and was not (a zombie,
  # as a killed R whose parent never waits for it), and this running session; and names
  # that name no owner.
  ended <- parallel::mcparallel(NULL, mc.set.seed = FALSE)
  parallel::mccollect(ended)
  zombie <- parallel::mcparallel(tools::pskill(Sys.getpid(), tools::SIGKILL), mc.set.seed = FALSE)
  on.exit(suppressWarnings(parallel::mccollect(zombie)), add = TRUE)
  give_up <- Sys.time() + 10
  while (running(zombie$pid) && Sys.time() < give_up) Sys.sleep(0.02)
  expect_true(file.exists(sprintf("/proc/%d", zombie$pid)) && !running(zombie$pid))
  base <- tempfile("claims-")
  dir.create(base)
  on.exit(unlink(base, recursive = TRUE), add = TRUE)
  cases <- c(
    removed = sprintf("velbrook-tasks-%d-1a2b", ended$pid),
    removed = sprintf("velbrook-tasks-%d-3c4d", zombie$pid),
    kept = sprintf("velbrook-tasks-%d-5e6f", Sys.getpid()),
    kept = "velbrook-tasks-7a8b9c",
    kept = sprintf("other-%d-1", ended$pid))
  for (name in cases) {
    dir.create(file.path(base, name, "12"), recursive = TRUE)
  }
  job <- parallel_job()
  expect_identical(with_claims_in(base, land_h(job$n, job$s, job$p, cores = 3)),
                   land_h(job$n, job$s, job$p))
  expect_identical(sort(list.files(base)), sort(unname(cases[names(cases) == "kept"])))
})

test_that("a small job runs in the caller whatever cores says; a large one forks", {
  skip_on_os("windows")
  expect_identical(count_forks(small <- land_h(10, c(0.2, 0.5, 1), 0.95, cores = 8)), 0)
  expect_identical(small, land_h(10, c(0.2, 0.5, 1), 0.95))
  job <- parallel_job()
  expect_gt(count_forks(land_h(job$n, job$s, job$p, cores = 2)), 0)
  # Far more cores than values, each value costly (about 40 ms: the bracket walk of
  # Land's equation takes over a hundred steps): the probe computes the first, and no more
  # processes are forked than there are values left, less the caller.
  costly <- list(n = 3.5, s = c(30, 40, 50, 60, 70), p = 0.999)
  forks <- count_forks(spread <- land_h(costly$n, costly$s, costly$p, cores = 15))
  expect_gt(forks, 0)
  expect_lte(forks, length(costly$s) - 2)
  expect_identical(spread, land_h(costly$n, costly$s, costly$p))
  # cores = 2e7 for 400 values: nothing of the length of cores is built in this process
  # (2e7 doubles would be 2e7 cells of R's vector heap), and fewer than 400 are forked.
  peak_cells <- function(expr) {
    gc(reset = TRUE)
    force(expr)
    gc()["Vcells", "max used"]
  }
  many <- list(n = rep(c(5, 10, 20, 50), length.out = 400),
               s = rep(seq(0.1, 2, length.out = 1000), length.out = 400))
  serial_cells <- peak_cells(serial <- land_h(many$n, many$s, 0.95))
  forks <- count_forks(cells <- peak_cells(got <- land_h(many$n, many$s, 0.95, cores = 2e7)))
  expect_identical(got, serial)
  expect_gt(forks, 0)
  expect_lt(forks, 400)
  expect_lt(cells - serial_cells, 1e6)
})

test_that("a long vector is cut into at most 4,000 tasks that cover it once, in order", {
  # The plan over lengths from 10 to 1e7 and task bounds (in values) from 1 to 500: every
  # index once, in the order given, task sizes falling, and every task but the last holding
  # at least a 4,000th of the values.
  cases <- list(c(len = 10, workers = 2, smallest = 1, largest = 100),
                c(len = 2160, workers = 8, smallest = 4, largest = 400),
                c(len = 12345, workers = 1000, smallest = 1, largest = 10),
                c(len = 1e6, workers = 2, smallest = 5, largest = 500),
                c(len = 1e6, workers = 15, smallest = 1, largest = 1),
                c(len = 1e7, workers = 8, smallest = 5, largest = 500))
  for (case in cases) {
    info <- paste(names(case), case, collapse = ", ")
    rest <- rev(seq_len(case[["len"]]))
    tasks <- Velbrook:::plan_tasks(rest, case[["workers"]], case[["smallest"]], case[["largest"]])
    sizes <- lengths(tasks)
    expect_identical(unlist(tasks), rest, info = info)
    expect_lte(length(tasks), 4000, label = info)
    expect_false(is.unsorted(rev(sizes)), info = info)
    expect_true(all(sizes[-length(sizes)] >= case[["len"]] / 4000), info = info)
  }
  # Through land_h on 1e6 values with a missing one, so that they reach the dispatcher as
  # subsets: stopped as the caller starts on its share, with the plan made and the workers
  # forked, it leaves no claims and no processes.
  skip_on_os("windows")
  skip_if_not(file.exists("/proc/self/stat"), "needs /proc to find the forked workers")
  n <- replace(rep(c(5, 10, 20, 50), length.out = 1e6), 1, NA)
  s <- rep(seq(0.1, 2, length.out = 1000), length.out = 1e6)
  claims <- tempfile("claims-")
  dir.create(claims)
  on.exit(unlink(claims, recursive = TRUE))
  caller <- Sys.getpid()
  before <- children_of(caller)
  planned <- new.env()
  stop_at_share <- substitute(if (Sys.getpid() == caller) {
    assign("tasks", tasks, envir = planned)
    stop("planned")
  }, list(caller = caller, planned = planned))
  suppressMessages(trace("claim_tasks", stop_at_share, where = asNamespace("Velbrook"),
                         print = FALSE))
  err <- tryCatch(with_claims_in(claims, land_h(n, s, 0.95, cores = 2)), error = function(e) e)
  suppressMessages(untrace("claim_tasks", where = asNamespace("Velbrook")))
  expect_identical(conditionMessage(err), "planned")
  indices <- unlist(planned$tasks)
  expect_lte(length(planned$tasks), 4000)
  expect_false(anyDuplicated(indices) > 0)
  expect_true(all(indices >= 1 & indices <= 999999))
  expect_gt(length(indices), 999000)
  expect_identical(list.files(claims, all.files = TRUE, no.. = TRUE), character())
  expect_identical(setdiff(children_of(caller), before), integer())
})

test_that("a claims directory that cannot be made falls back, and claims that fail are computed", {
  skip_on_os("windows")
  job <- parallel_job()
  serial <- land_h(job$n, job$s, job$p)
  used <- new.env()
  record <- function(claims) used$claims <- claims
  suppressMessages(trace("claims_directory", exit = substitute(f(returnValue()), list(f = record)),
                         where = asNamespace("Velbrook"), print = FALSE))
  on.exit(suppressMessages(untrace("claims_directory", where = asNamespace("Velbrook"))))
  # The default places: /dev/shm where a directory can be made there, and without it, as on
  # macOS, the session's temporary directory, silently, the work still shared.
  shm <- tempfile("probe-", tmpdir = "/dev/shm")
  if (dir.create(shm, showWarnings = FALSE)) {
    unlink(shm, recursive = TRUE)
    expect_gt(count_forks(got <- land_h(job$n, job$s, job$p, cores = 3)), 0)
    expect_identical(got, serial)
    expect_identical(dirname(used$claims), "/dev/shm")
  }
  forks <- count_forks(expect_silent(got <- with_binding(
    "claims_memory", file.path(tempfile("no-such-"), "shm"), land_h(job$n, job$s, job$p, cores = 3))))
  expect_gt(forks, 0)
  expect_identical(got, serial)
  expect_identical(dirname(used$claims), tempdir())
  # A base where no directory can be made (as in a full or read-only /dev/shm): a path
  # under a regular file. The claims go to the next base, with no warning, and the work is
  # still shared.
  blocked <- tempfile("not-a-directory-")
  file.create(blocked)
  fallback <- tempfile("fallback-")
  dir.create(fallback)
  on.exit(unlink(c(blocked, fallback), recursive = TRUE), add = TRUE)
  forks <- count_forks(expect_silent(got <- with_claims_in(
    c(file.path(blocked, "shm"), fallback), land_h(job$n, job$s, job$p, cores = 3))))
  expect_gt(forks, 0)
  expect_identical(got, serial)
  expect_identical(dirname(used$claims), fallback)
  # Nowhere at all: a warning, and the caller computes every value.
  expect_warning(forks <- count_forks(got <- with_claims_in(
    file.path(blocked, c("shm", "tmp")), land_h(job$n, job$s, job$p, cores = 3))),
    "^no directory for the forked workers' claims could be made in .*shm or .*tmp: Land's H is computed in this process alone$")
  expect_identical(forks, 0)
  expect_identical(got, serial)
  # Claims that fail once the directory is made (a file system that fills up): the first and
  # third tasks cannot be claimed, so no worker takes them, and the caller computes them
  # afterwards, the progress bar rising to 100% without a step back.
  block_claims <- function(claims) file.create(file.path(claims, c("1", "3")))
  suppressMessages(trace("claims_directory", exit = substitute(f(returnValue()), list(f = block_claims)),
                         where = asNamespace("Velbrook"), print = FALSE))
  old <- options(velbrook.progress.delay = 0)
  on.exit(options(old), add = TRUE)
  out <- paste(capture.output(got <- land_h(job$n, job$s, job$p, cores = 3, progress = TRUE)),
               collapse = "")
  expect_identical(got, serial)
  shown <- percents(out)
  expect_identical(shown[length(shown)], 100)
  expect_false(is.unsorted(shown))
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
  rises_to_100 <- function(out, info) {
    seen <- percents(out)
    expect_identical(seen[length(seen)], 100, info = info)
    expect_false(is.unsorted(seen), info = info)
  }
  rises_to_100(shown(), "serial")
  if (.Platform$OS.type != "windows") {
    expect_identical(printed(cores = 2), character(0))
    rises_to_100(shown(cores = 2), "forked")
    # The caller finishes the work after the probe when sharing it would not pay (forced
    # here by telling the cost model there is no work left): the bar counts on from the
    # probe's values.
    suppressMessages(trace("choose_workers", quote(work <- 0), where = asNamespace("Velbrook"),
                           print = FALSE))
    forks <- count_forks(out <- shown(cores = 4))
    suppressMessages(untrace("choose_workers", where = asNamespace("Velbrook")))
    expect_identical(forks, 0)
    rises_to_100(out, "caller after the probe")
  }
  cl <- velbrook_cluster(2)
  on.exit(parallel::stopCluster(cl), add = TRUE)
  rises_to_100(shown(cl = cl), "cluster")
  expect_error(land_h(10, 1, progress = NA), "'progress' must be TRUE or FALSE")
  expect_error(land_h_table(10, 1, progress = "yes"), "'progress' must be TRUE or FALSE")
  # A bar appears only while work is left: here the first value takes a millisecond, before
  # the delay, and the second, 0.2 s, ends the work after it.
  options(velbrook.progress.delay = 0.05)
  expect_identical(capture.output(h <- land_h(3, c(1, 60), 0.95, progress = TRUE)), character(0))
  # Without the option, the bar waits two seconds, so a short call prints nothing.
  options(velbrook.progress.delay = NULL)
  expect_identical(capture.output(h <- land_h(10, c(0.5, 1), progress = TRUE)), character(0))
})
